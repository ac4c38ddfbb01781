#include "EvidenteU.h"

TEvidente::TEvidente(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Evidente"));
    setWindowTitle(QStringLiteral("Norvix"));
}
