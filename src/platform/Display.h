#pragma once

#include <QString>

// What documents measured on the screen take from it: its logical resolution, and what it reports
// of a font once it has matched one for it. The windowed program and norvix-cli install the
// screen they run on (platform/gui/ScreenDisplay.h); tests install screens of their own.
namespace norvix::platform::display {

// A font as a document names it.
struct FontRequest {
    QString family;
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    int charset = 1; // 1: whatever the screen picks for the program's code page
};

// Character sets as the text metrics number them.
inline constexpr int ansiCharset = 0;
inline constexpr int defaultCharset = 1;
inline constexpr int symbolCharset = 2;
inline constexpr int eastEuropeCharset = 238; // Windows-1250, which holds the Romanian letters

// Bits 4 to 7 of the pitch-and-family byte: the font's family.
inline constexpr int familyDontCare = 0x00;
inline constexpr int familyRoman = 0x10;
inline constexpr int familySwiss = 0x20;
inline constexpr int familyModern = 0x30;
inline constexpr int familyScript = 0x40;
inline constexpr int familyDecorative = 0x50;
// Bit 0: set for a font of variable pitch.
inline constexpr int variablePitch = 0x01;

struct FontReport {
    int pitchAndFamily = 0;
    int charset = 0;
};

class Display {
public:
    virtual ~Display() = default;
    // Pixels per logical inch.
    virtual int logicalDotsPerInch() const = 0;
    virtual FontReport reportFont(const FontRequest& font) const = 0;
};

// The installed display; throws std::logic_error when none is.
const Display& current();
// Not owned; nullptr removes it.
void install(const Display* display);

} // namespace norvix::platform::display
