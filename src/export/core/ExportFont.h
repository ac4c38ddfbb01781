#pragma once

#include <QString>

namespace norvix::exporting {

// A font as the export settings describe it, without the window system: the document writers
// turn it into their own records.
struct ExportFont {
    QString name = QStringLiteral("MS Sans Serif");
    int height = -11;   // negative: the character height in pixels at 96 per inch (8 pt)
    int charset = 1;    // the default character set
    unsigned color = 0; // 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // The size in points, rounded as the height gives it.
    int pointSize() const { return height < 0 ? (-height * 72 + 48) / 96 : height; }
};

} // namespace norvix::exporting
