#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/CodePage.h"

namespace norvix::exporting {

class DocumentOutput;
class TmxCustomExport;

// One cell as the pipeline hands it to a format's cell rule.
struct ExportCell {
    int column = 0;      // index in the source
    int width = 0;       // in characters, see TmxCustomExport::ColumnTextWidth
    int alignment = 0;   // 0 none, 1 left, 2 right, 3 centre
    bool header = false; // a caption of the header row
    // The value itself, where the row holds it (never a null pointer); a null QVariant for a
    // null value.
    const QVariant* value = nullptr;
    QString text; // after ValueToText
};

// The part of one format in TmxCustomExport::WriteDocument. The pipeline fixes the order of the
// parts and works out captions, widths, row numbers and cell texts; a writer turns each part
// into its format's bytes on `output`. The defaults are those of the line formats, whose
// document is a list of lines.
//
// Adding a format is one subclass in files of its own and one line in WriterRegistry.cpp.
class DocumentWriter {
public:
    DocumentWriter(const TmxCustomExport& exporter, DocumentOutput& output)
        : exporter(exporter)
        , output(output) {}
    virtual ~DocumentWriter() = default;

    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    // The character set of the document's texts. Windows-1250 by default: the HTML page
    // declares it, and the RTF document escapes every other character.
    virtual platform::codepage::TextFileEncoding textEncoding() const {
        return platform::codepage::TextFileEncoding::Windows1250;
    }

    // Before anything else, once the record count is known; may refuse the document by
    // throwing ExportError (a list longer than the format holds).
    virtual void checkDocument() {}

    virtual void startDocument() {}

    // The lines of the header text above the table; by default one line each.
    virtual void writeHeaderLines(const QStringList& lines);

    // The header row: opened, then its text (the captions through appendCell(), after
    // headerRowNumberCell() when a row-number column leads), then closed.
    virtual void openHeaderRow() {}
    // The empty row-number cell of the header row together with the text that parts it from
    // the first caption.
    virtual QString headerRowNumberCell() { return {}; }
    virtual void closeHeaderRow() {}

    // Below the header row, or where it would stand: by default the header's separator line.
    virtual void writeHeaderSeparator(bool headerRowWritten);

    // The format's cell rule, its text appended to the row being built (a writer that writes
    // its cells itself appends nothing); the text between two parts of a row (row-number cell,
    // cells).
    virtual void appendCell(QString& row, const ExportCell& cell) = 0;
    virtual QString cellSeparator() const { return {}; }
    // The row-number cell of a data row: `number` formatted, `width` the length of the widest.
    virtual QString rowNumberCell(const QString& number, int width);
    // The format's separator line of `lineWidth` characters; empty when it has none.
    virtual QString separatorLine(int /*lineWidth*/) const { return {}; }

    // A data row: opened, its text, closed.
    virtual void openRow() {}
    virtual void closeRow() {}

    // The text of a row, by default as lines, split where it holds CR LF.
    virtual void writeRowText(const QString& text);

    // After the last row.
    virtual void afterRows() {}
    // The footer's separator line, the lines of the footer text and the export-date line
    // (empty when it is not written); by default each one line.
    virtual void writeFooter(const QStringList& lines, const QString& exportDate);

    // After everything: the format's closing bytes.
    virtual void finishDocument() {}

protected:
    // Each line of `lines` followed by CR LF.
    void writeLines(const QStringList& lines);

    const TmxCustomExport& exporter;
    DocumentOutput& output;
};

// A text split into lines at CR LF, CR or LF, as a list of lines takes it: an empty text has no
// line, and a break at the end adds none.
QStringList splitLines(const QString& text);

} // namespace norvix::exporting
