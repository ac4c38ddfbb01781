/*
 * Gives the dialog its object name and its window title.
 */
#include "Unit2.h"

TForm2::TForm2(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Despre program"));
}
