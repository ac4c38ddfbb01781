/*
 * Sets up a line edit for typing a password: masked display, input method hints, no context menu
 * and no dragging.
 */
#include "PasswordEdit.h"

#include <QLineEdit>

namespace norvix::access {

void makePasswordEdit(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*".
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                              Qt::ImhNoAutoUppercase);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
}

} // namespace norvix::access
