#include "ModelAddAnaU.h"

TAddOm::TAddOm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AddOm"));
    setWindowTitle(QStringLiteral("Norvix"));
}
