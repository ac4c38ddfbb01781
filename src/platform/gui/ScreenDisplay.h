#pragma once

#include "platform/Display.h"

#include <QByteArray>

namespace norvix::platform::display {

// The screen the program runs on: the primary screen's logical resolution, and the font that the
// font system matches for a request, read from the font's own tables. Needs a QGuiApplication.
class ScreenDisplay : public Display {
public:
    int logicalDotsPerInch() const override;
    FontReport reportFont(const FontRequest& font) const override;
};

// The family bits of the pitch-and-family byte that a font's OS/2 table gives, by its PANOSE
// classification and, where that says nothing, its family class; -1 when the table is too short
// to tell.
int familyFromOs2Table(const QByteArray& os2);

// Whether the OS/2 table marks the font as a symbol font (its code-page range).
bool symbolFromOs2Table(const QByteArray& os2);

} // namespace norvix::platform::display
