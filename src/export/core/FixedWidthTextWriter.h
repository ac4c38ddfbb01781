#pragma once

#include "DocumentWriter.h"

#include <QList>

namespace norvix::exporting {

// Fixed-width text: every cell padded to its column's width and aligned like its column, the
// cells parted by one space, dashes under the header row and above the footer. A column is at
// least as wide as its caption, so that the header row lines up with the rows below it, and a
// line break inside a value becomes a blank, so that each row stays one line.
class FixedWidthTextWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    platform::codepage::TextFileEncoding textEncoding() const override {
        return platform::codepage::textFileEncoding();
    }
    void startDocument() override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString cellSeparator() const override;
    QString rowNumberCell(const QString& number, int width) override;
    QString headerRowNumberCell() override;
    QString separatorLine(int lineWidth) const override;

private:
    QList<int> widths_; // by source column: the column's width, widened to its caption
    int widening_ = 0;  // what the captions add to the width of a row
    QString oneLine_;   // a value with line breaks, made one line
};

} // namespace norvix::exporting
