#pragma once

#include "DocumentWriter.h"

namespace norvix::exporting {

// The rows as one HTML table in a small page, coloured by the template of the HTML settings.
class HtmlWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    void openHeaderRow() override;
    QString headerRowNumberCell() override;
    void writeHeaderSeparator(bool headerRowWritten) override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString cellSeparator() const override;
    QString rowNumberCell(const QString& number, int width) override;
    QString separatorLine(int lineWidth) const override;
    void openRow() override;
    void closeRow() override;
    void afterRows() override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

private:
    QString rowStarts_[2]; // of an even and an odd row, once made
};

} // namespace norvix::exporting
