/*
 * Sets the object name and title of the main window.
 */
#include "Unit3.h"

TForm3::TForm3(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Norvix v.1.01"));
}

void TForm3::SetAccessState(bool) {}
