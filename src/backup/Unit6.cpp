#include "Unit6.h"

TForm21::TForm21(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Salvare - Restaurare"));
}
