#pragma once

#include "ExcelOptions.h"
#include "ExportMessages.h"
#include "ExportTypes.h"
#include "HtmlOptions.h"
#include "RowSource.h"
#include "RtfOptions.h"
#include "WriterRegistry.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace norvix::exporting {

class DocumentWriter;

// Follows a document being written: the window that shows the progress.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void start(int total) = 0;
    virtual void advance(int visited) = 0;
    virtual void finish() = 0;
};

// The export of the rows of a source to a document: every setting with its default, the
// naming of the output file, and WriteDocument, the one pipeline that writes every format
// through the format's DocumentWriter (see WriterRegistry.h). Without windows: the format
// dialog, the save dialog and the shell's open action belong to TmxDBGridExport.
class TmxCustomExport {
public:
    TmxCustomExport();
    virtual ~TmxCustomExport();

    // The settings. Those whose setting does more than store the value have setters.
    TmxExportType ExportType() const { return exportType_; }
    void SetExportType(TmxExportType type); // also adds it to ExportTypes
    TmxExportTypeSet ExportTypes() const { return exportTypes_; }
    void SetExportTypes(TmxExportTypeSet types); // keeps the current ExportType in the set
    TmxExportStyle ExportStyle = xsView;
    QString FileName;
    QString TempDir() const { return tempDir_; }
    void SetTempDir(const QString& folder); // only when it names another folder
    TmxExportOptionSet Options = xoClipboardMessage | xoFooterLine | xoHeaderLine |
                                 xoShowExportDate | xoShowHeader | xoShowProgress | xoUseAlignments;
    QStringList Captions;     // caption override per column index
    QStringList ColumnWidths; // width override per column index, each an integer text
    QString DateFormat;
    QString TimeFormat;
    QString DateTimeFormat;
    QString TruncateSymbol = QStringLiteral("...");
    QString RowNumberFormat() const { return rowNumberFormat_; }
    // Refuses, with ExportError, a format without "%d", keeping the one before.
    void SetRowNumberFormat(const QString& format);
    TmxHTMLOptions HTML;
    TmxRTFOptions DOC_RTF;
    TmxExcelOptions EXCEL;
    TmxMessagesOptions Messages;
    static QString Version() { return QStringLiteral("2.37"); }
    // The exporting component's class name, which some formats write as the document's title.
    QString ClassName = QStringLiteral("TmxCustomExport");

    // Events; none needs to be assigned.
    std::function<void()> OnBeginExport;
    std::function<void()> OnEndExport;
    std::function<void(QString& extension)> OnGetExtension;
    std::function<void(const QString& fileName, bool& canOverWrite)> OnFileExist;
    std::function<void(quint32 recordCount, QString& header)> OnGetHeader;
    std::function<void(quint32 recordCount, QString& footer)> OnGetFooter;
    std::function<void(quint32 current, quint32 total, const TmxValues& values, bool selected)>
        OnExport;
    std::function<void(TmxExportError error)> OnError;

    // The rows to export; not owned. Without one nothing can be exported.
    void setSource(RowSource* source) { source_ = source; }
    RowSource* source() const { return source_; }
    void setProgress(ExportProgress* progress) { progress_ = progress; }
    // The moment the export-date line names; the current time unless a test fixes it.
    std::function<QDateTime()> Clock;
    // Writes the document in place of the ExportType's registered writer: a format that the
    // format dialog does not offer, such as the xlsx workbook of norvix-cli export. The
    // ExportType's settings still apply; OnGetExtension gives the file its extension.
    WriterFactory Writer = nullptr;
    // Opens a view-style document with the program registered for its type; without one,
    // view style only writes the file.
    std::function<void(const QString& fileName)> OpenDocument;
    // Puts a clipboard export's text on the clipboard; the windows set it.
    std::function<void(const QString& text)> CopyToClipboard;

    // The export with the current settings, without any dialog. Gives the name of the file
    // written, or empty when nothing was written: nothing to export, no file name, or an
    // existing file the OnFileExist handler kept. A failure of the document reaches OnError
    // and is then thrown as ExportError, after which no file is left behind.
    QString RunExport();

    // Writes the document to `fileName` (empty for the clipboard). False when nothing was
    // written, without a failure (no columns, an existing file kept).
    bool WriteDocument(const QString& fileName);

    // The format's extension (upper case, without dot) and its save-dialog filter.
    QString FileExtension() const;
    QString FileFilter() const;
    // The name RunExport would write to, without the view style's reservation of the name.
    QString OutputFileName(const QString& extension) const;

    // The pieces of WriteDocument, for the format writers.
    QString FormatRow(const TmxValues& values, bool isHeader, bool withRowNumber);
    QString RowNumberCell() const;
    QString ValueToText(const QVariant& value, int width) const;
    int ColumnTextWidth(int column, int defaultWidth) const;
    int DefaultColumnWidth(int column) const;
    int LineWidth() const;
    QString SeparatorLine(bool isHeader) const;
    QString Caption(int column) const; // Captions[i], else the source's caption
    bool ColumnExported(int column) const;

    // The working state of the document being written.
    int TotalRecords() const { return totalRecords_; }
    int VisitedCount() const { return visitedCount_; }
    int ExportedCount() const { return exportedCount_; }
    int SylkRow() const { return sylkRow_; }

private:
    struct ColumnPlan {
        bool exported = false;
        int width = 0;
        int alignment = 0;
    };
    void planColumns();
    void writeBody(DocumentWriter& writer);
    void fireError(TmxExportError error);
    // The row-number text of `row` and the length of the widest one, by RowNumberFormat.
    void rowNumberParts(int row, QString& number, int& width) const;
    QString exportDateLine() const;
    // The view style's name: the first free ZEPn in TempDir, created empty so that nobody
    // else takes it.
    QString reserveViewName(const QString& extension) const;

    TmxExportType exportType_ = xtExcel;
    TmxExportTypeSet exportTypes_ = TmxExportTypeSet::all();
    QString tempDir_;
    QString rowNumberFormat_ = QStringLiteral("%d");
    RowSource* source_ = nullptr;
    ExportProgress* progress_ = nullptr;

    int totalRecords_ = 0;
    int visitedCount_ = 0;
    int exportedCount_ = 0;
    int sylkRow_ = 1;
    QString reservedViewName_;         // the view style's name while its document is written
    DocumentWriter* writer_ = nullptr; // of the document being written
    QList<ColumnPlan> plan_;           // of the document being written
    QString rowText_;                  // the row FormatRow builds
};

// The settings of the register's export, as its window stores them.
void applyRegisterSettings(TmxCustomExport& exporter);

// A Delphi-style format text "...%d..." filled with `number`, as RowNumberFormat is applied;
// false when the text is no such format.
bool formatNumber(const QString& format, int number, QString& result);

} // namespace norvix::exporting
