#pragma once

#include "DocumentWriter.h"

namespace norvix::exporting {

// Tab-separated text: the values as they stand, parted by one TAB; no separator lines.
class TabWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    QString headerRowNumberCell() override;
    void appendCell(QString& row, const ExportCell& cell) override { row += cell.text; }
    QString cellSeparator() const override;
};

} // namespace norvix::exporting
