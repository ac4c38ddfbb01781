#pragma once

#include "export/core/DocumentOutput.h"
#include "export/core/DocumentWriter.h"
#include "export/core/mxExport.h"

#include <memory>
#include <stdexcept>

// A format that writes every part the pipeline hands it as a marked line, so that a test sees
// the order of the parts and what each one received.
class ProbeWriter : public norvix::exporting::DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    // After this many rows the writer fails, as a full disk would; -1: never.
    static inline int failAfterRows = -1;

    static std::unique_ptr<DocumentWriter> make(const norvix::exporting::TmxCustomExport& e,
                                                norvix::exporting::DocumentOutput& o) {
        return std::make_unique<ProbeWriter>(e, o);
    }

    void startDocument() override { output.writeLine(u"<start>"); }
    void openHeaderRow() override { output.writeLine(u"<header>"); }
    QString headerRowNumberCell() override { return QStringLiteral("#|"); }
    void closeHeaderRow() override { output.writeLine(u"</header>"); }
    void appendCell(QString& row, const norvix::exporting::ExportCell& cell) override {
        row += QStringLiteral("[%1/%2/%3%4]")
                   .arg(cell.text)
                   .arg(cell.width)
                   .arg(cell.alignment)
                   .arg(cell.header ? QStringLiteral("h") : QString());
    }
    QString cellSeparator() const override { return QStringLiteral("|"); }
    QString rowNumberCell(const QString& number, int width) override {
        return number.rightJustified(width, QLatin1Char(' '));
    }
    QString separatorLine(int lineWidth) const override { return QString(lineWidth, u'='); }
    void openRow() override {
        if (rows++ == failAfterRows)
            throw std::runtime_error("disk full");
        output.writeLine(QStringLiteral("<row %1>").arg(exporter.VisitedCount()));
    }
    void closeRow() override { output.writeLine(u"</row>"); }
    void afterRows() override { output.writeLine(u"<after>"); }
    void finishDocument() override { output.writeLine(u"<end>"); }

private:
    int rows = 0;
};

// Sets `exporter` to write `source` in `type` to the file `path`, as the register's export does
// once a file has been chosen.
inline void exportToFile(norvix::exporting::TmxCustomExport& exporter,
                         norvix::exporting::RowSource& source,
                         norvix::exporting::TmxExportType type, const QString& path) {
    exporter.setSource(&source);
    exporter.SetExportType(type);
    exporter.ExportStyle = norvix::exporting::xsFile;
    exporter.FileName = path;
}
