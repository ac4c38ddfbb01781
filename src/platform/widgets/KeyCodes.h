#pragma once

#include <QtGlobal>

// The Windows virtual-key codes that the forms' key handlers are written over, so that a
// handler called with a code acts as it would on the keyboard.
namespace norvix::platform::keys {

inline constexpr quint16 backspace = 8;
inline constexpr quint16 enter = 13;
inline constexpr quint16 escape = 27;
inline constexpr quint16 deleteKey = 46;
// The digits of the main keyboard are their characters, '0' to '9'.
inline constexpr quint16 digit0 = 48;
inline constexpr quint16 digit9 = 57;
inline constexpr quint16 keypad0 = 96;
inline constexpr quint16 keypad9 = 105;

} // namespace norvix::platform::keys
