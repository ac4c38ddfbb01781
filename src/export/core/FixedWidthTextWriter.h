#pragma once

#include "DocumentWriter.h"

namespace norvix::exporting {

// Fixed-width text: every cell padded to its column's width and aligned like its column, the
// cells parted by one space, dashes under the header row and above the footer.
class FixedWidthTextWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    void appendCell(QString& row, const ExportCell& cell) override;
    QString cellSeparator() const override;
    QString rowNumberCell(const QString& number, int width) override;
    QString headerRowNumberCell() override;
    QString separatorLine(int lineWidth) const override;
};

} // namespace norvix::exporting
