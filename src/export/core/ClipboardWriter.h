#pragma once

#include "FixedWidthTextWriter.h"

namespace norvix::exporting {

// The fixed-width text, put on the clipboard in place of a file; the clerk is told so when
// xoClipboardMessage is on.
class ClipboardWriter : public FixedWidthTextWriter {
public:
    using FixedWidthTextWriter::FixedWidthTextWriter;

    // The text goes to the clipboard as characters, not as a file another program reads.
    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::TextFileEncoding::Windows1250;
    }
    void finishDocument() override;
};

} // namespace norvix::exporting
