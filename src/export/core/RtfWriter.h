#pragma once

#include "DocumentWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace norvix::exporting {

// The RTF document, which the Word format writes as well: a font table, a colour table, the
// margins and a landscape A4 page, the paragraphs above the table, the rows as one table of
// equally wide cells (narrowed to the page when they would not fit it), and the paragraphs below
// it. The cell positions and the fonts' family come from the installed display
// (platform/Display.h).
class RtfWriter : public DocumentWriter {
public:
    RtfWriter(const TmxCustomExport& exporter, DocumentOutput& output);

    void startDocument() override;
    void writeHeaderLines(const QStringList& lines) override;
    void openHeaderRow() override;
    QString headerRowNumberCell() override;
    void closeHeaderRow() override;
    void writeHeaderSeparator(bool headerRowWritten) override;
    void appendCell(QString& row, const ExportCell& cell) override;
    QString rowNumberCell(const QString& number, int width) override;
    void openRow() override;
    void writeRowText(const QString& text) override;
    void closeRow() override;
    void afterRows() override;
    void writeFooter(const QStringList& lines, const QString& exportDate) override;
    void finishDocument() override;

private:
    // The row definition and the opening of the row's text, the same for every row of a kind.
    QByteArray rowStart(const QString& shading, bool header) const;
    void write(const QString& text);

    QList<int> cellPositions_; // where each cell of a row ends, in twips
    QByteArray headerRowStart_;
    QByteArray evenRowStart_;
    QByteArray oddRowStart_;
};

} // namespace norvix::exporting
