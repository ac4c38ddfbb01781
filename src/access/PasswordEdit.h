#pragma once

class QLineEdit;

namespace norvix::access {

// Dresses an edit for a password: every character shown as "*", nothing offered to input
// methods, copying or dragging the text out.
void makePasswordEdit(QLineEdit* edit);

} // namespace norvix::access
