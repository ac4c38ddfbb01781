#pragma once

class QDialog;
class QKeyEvent;
class QLayout;
class QStatusBar;
class QString;
class QWidget;

// What the administration window and the password prompt share in their make-up.
namespace norvix::access {

// A dialog of fixed size with a title bar and a close box only.
void makeFixedDialog(QDialog* dialog, const QString& name, const QString& title);

// The bar along the window's foot that says which key closes it.
QStatusBar* newKeyHintBar(const QString& hint, QWidget* parent);

// `body` above `statusBar`, the bar reaching the window's edges, the window as large as they need.
void layOutAboveStatusBar(QDialog* dialog, QLayout* body, QStatusBar* statusBar);

// Either Enter key, of the main keyboard or of the keypad.
bool isEnter(const QKeyEvent* key);

} // namespace norvix::access
