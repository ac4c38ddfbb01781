#include "Unit7.h"

TContor::TContor(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Contor"));
    setWindowTitle(QStringLiteral("Norvix"));
}
