#pragma once

#include "DocumentWriter.h"

namespace norvix::exporting {

// Tab-separated text: the values parted by one TAB, no separator lines. A value that holds a
// TAB, a double quote or a line break, or has a blank at an end, is in double quotes with its
// quotes doubled, as spreadsheets write tab-separated text; every other value as it stands.
class TabWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::textFileEncoding();
    }
    QString headerRowNumberCell() override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString cellSeparator() const override;
    // One row is one record: a line break inside a quoted value stays in it.
    void writeRowText(const QString& text) override;
};

} // namespace norvix::exporting
