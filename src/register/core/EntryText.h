#pragma once

#include <QString>

// The rules by which a typed text is stored.
namespace norvix::registering {

// Cuts every character up to the blank from both ends; QString::trimmed would also cut
// letters such as the no-break space that the code page keeps.
QString trimControls(const QString& text);

// Trimmed as above, and every run of blanks inside made one blank.
QString collapseSpaces(const QString& text);

// A memo's text as its column stores it, on one line. A line break the clerk typed (Enter,
// Shift+Enter, or one that came with a paste) stands between two words and becomes one blank;
// empty lines add nothing more, nor does a break at either end or beside a blank already
// there. Lines that the box only wraps for the eye are one line of its text and join as they
// are.
QString memoText(const QString& text);

} // namespace norvix::registering
