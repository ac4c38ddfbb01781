#include "ErrorUnit.h"

TErori::TErori(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Erori"));
    setWindowTitle(QStringLiteral("Norvix"));
}
