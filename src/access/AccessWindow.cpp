/*
 * Gives the dialogs of this namespace a common frame: window flags, a status bar that carries a
 * key hint, and a column layout that derives the window's size from its contents. The dialogs also
 * take their test for the Enter keys from here.
 */
#include "AccessWindow.h"

#include <QDialog>
#include <QKeyEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace norvix::access {

void makeFixedDialog(QDialog* dialog, const QString& name, const QString& title) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

QStatusBar* newKeyHintBar(const QString& hint, QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->showMessage(hint);
    return bar;
}

void layOutAboveStatusBar(QDialog* dialog, QLayout* body, QStatusBar* statusBar) {
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body);
    layout->addWidget(statusBar);
    // Holds the dialog at its layout's size hint, so a child's minimum width set later still
    // widens the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace norvix::access
