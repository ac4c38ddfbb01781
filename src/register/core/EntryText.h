#pragma once

#include <QString>

// The rules by which a typed text is stored.
namespace norvix::population {

// Cuts every character up to the blank from both ends; QString::trimmed would also cut
// letters such as the no-break space that the code page keeps.
QString trimControls(const QString& text);

// Trimmed as above, and every run of blanks inside made one blank.
QString collapseSpaces(const QString& text);

// A memo's text as its column stores it: the lines joined without separators.
QString memoText(QString text);

} // namespace norvix::population
