/*
 * Drives one export of a record source, from choosing the file name to the last footer line, while
 * a DocumentWriter made by a factory decides how the text is laid out in the target format.
 * RunExport checks the setup, saves the source's state, settles on a name and hands it to
 * WriteDocument, which counts the records, creates the output and the writer, plans the columns
 * and runs writeBody. Rows are built in FormatRow, which reads the column plan and calls back into
 * the current writer through writer_, so both must be set before the first row. The totals and
 * counters reset by WriteDocument also feed the row numbers and line widths.
 */
#include "mxExport.h"

#include "DocumentOutput.h"
#include "DocumentWriter.h"
#include "WriterRegistry.h"
#include "platform/DateFormat.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace norvix::exporting {

namespace {

// A folder as the TempDir comparison sees it: without one trailing separator, except from a
// drive root such as "C:\".
QString comparableFolder(QString folder) {
    // The size is tested first, so reading index 1 is within bounds. A drive root keeps its
    // separator because on Windows "C:" alone means the current folder of that drive, not its
    // root.
    const bool driveRoot = folder.size() == 3 && folder[1] == QLatin1Char(':');
    if (!driveRoot && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    return folder;
}

QString withSeparator(const QString& folder) {
    // An empty folder stays empty; adding a slash would turn "no folder" into the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// `name` with its extension replaced by `.extension`, or the extension added when it has none.
QString changeExtension(const QString& name, const QString& extension) {
    const qsizetype folderEnd =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // A dot counts only when it stands after the last separator. In "C:\a.b\report" the dot is at
    // 4 and the last separator at 6, so the whole name is kept and "xls" gives
    // "C:\a.b\report.xls". With neither dot nor separator both are -1 and the name is kept as
    // well.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > folderEnd ? name.left(dot) : name;
    return stem + QLatin1Char('.') + extension;
}

// The length of the sample moment 12 December 1999 12:12:12.012 written in `format`, a format
// in the notation of the stored settings: d, m (minutes after h), n, h, s, z, y, am/pm, a/p,
// ampm, quoted literals.
int sampleLength(const QString& format) {
    int length = 0;
    // Tells minutes from months for 'm'. Separators and am/pm marks leave it as it is, so the
    // colon in "h:mm" does not end the hour's effect; the letters d, m, y, n and s do.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        const QString rest = format.mid(i).toLower();
        // Only the text between the quotes counts: 'de' with its quotes spans 4 characters and
        // adds 2. A literal that is never closed runs to the end of the format and has one quote
        // to leave out.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(format[i], i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            length += int(end - i - (close < 0 ? 1 : 2));
            i = end;
            continue;
        }
        // The three am/pm notations are matched ahead of the single letters. Read letter by
        // letter, "am/pm" would add 7 (each m taken as a two-digit number) where the written mark
        // takes 2.
        if (rest.startsWith(QLatin1String("am/pm"))) {
            length += 2;
            i += 5;
            continue;
        }
        if (rest.startsWith(QLatin1String("ampm"))) {
            length += 2;
            i += 4;
            continue;
        }
        if (rest.startsWith(QLatin1String("a/p"))) {
            length += 1;
            i += 3;
            continue;
        }
        switch (c.unicode()) {
        case 'd':
            // One or two letters give the day number 12, three a short day name, four the full
            // name, which for the sample day is Sunday with 6 letters.
            length += run == 1 || run == 2 ? 2 : run == 3 ? 3 : run == 4 ? 6 : run == 5 ? 10 : 25;
            afterHour = false;
            break;
        case 'm':
            // After an hour the letter means minutes and takes two digits, however long the run
            // is. Otherwise it is the month: 12, Dec or December.
            length += afterHour || run <= 2 ? 2 : run == 3 ? 3 : 8; // December
            afterHour = false;
            break;
        case 'y':
            length += run <= 2 ? 2 : 4;
            afterHour = false;
            break;
        case 'h':
        case 'n':
        case 's':
            length += 2;
            afterHour = c == QLatin1Char('h');
            break;
        case 'z':
            // The sample's 12 milliseconds take two digits as they are and three once padded to
            // 012.
            length += run >= 3 ? 3 : 2;
            break;
        default:
            length += int(run);
            break;
        }
        i += run;
    }
    return length;
}

} // namespace

// Applies a small part of the printf notation: "%%" and %d with an optional minus, width and
// precision. For example "%5.3d" with 7 is first padded with zeros to "007" and then with spaces
// to "  007". Any other conversion, or a lone percent sign at the end, returns false and leaves
// `result` untouched.
bool formatNumber(const QString& format, int number, QString& result) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool left = j < format.size() && format[j] == QLatin1Char('-');
        if (left)
            ++j;
        int width = 0;
        while (j < format.size() && format[j].isDigit())
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < format.size() && format[j].isDigit())
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j >= format.size() || format[j].toLower() != QLatin1Char('d'))
            return false;
        // Widened to 64 bits before the sign is dropped, since the smallest int has no positive
        // counterpart in 32 bits. The sign goes on after the zeros, so -7 with precision 3 becomes
        // "-007".
        QString digits = QString::number(qAbs(qint64(number)));
        if (precision > digits.size())
            digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
        if (number < 0)
            digits.prepend(QLatin1Char('-'));
        if (digits.size() < width)
            digits = left ? digits + QString(width - digits.size(), QLatin1Char(' '))
                          : QString(width - digits.size(), QLatin1Char(' ')) + digits;
        out += digits;
        // Leaves i on the 'd'; the loop's own increment then steps past it.
        i = j;
    }
    result = out;
    return true;
}

// Members are initialised in the order of their declaration, not of this list, so the class must
// declare DateFormat and TimeFormat ahead of DateTimeFormat, which is joined from them.
TmxCustomExport::TmxCustomExport()
    : DateFormat(platform::dates::format())
    , TimeFormat(QStringLiteral("hh:nn"))
    , DateTimeFormat(TimeFormat + QLatin1Char(' ') + DateFormat) {
    // The documents shown at once hold the register: they stay in the user's own folder, and
    // without one the view style fails (never the system's shared temporary folder).
    const QString privateFolder = platform::folders::privateTemporaryFolder();
    if (!privateFolder.isEmpty())
        tempDir_ = withSeparator(privateFolder);
}

TmxCustomExport::~TmxCustomExport() = default;

void TmxCustomExport::SetExportType(TmxExportType type) {
    exportType_ = type;
    exportTypes_.insert(type);
}

// The current type is put back into the set, so a caller cannot leave the exporter with a selected
// type missing from its own choices.
void TmxCustomExport::SetExportTypes(TmxExportTypeSet types) {
    exportTypes_ = types;
    exportTypes_.insert(exportType_);
}

// A folder that differs only in case or in one trailing separator counts as the same, and the
// spelling already held is kept.
void TmxCustomExport::SetTempDir(const QString& folder) {
    if (comparableFolder(folder).compare(comparableFolder(tempDir_), Qt::CaseInsensitive) != 0)
        tempDir_ = folder;
}

// Asks only for a literal "%d" somewhere in the text, so "%d %q" gets through although
// formatNumber rejects it; rowNumberParts therefore needs its fallback.
void TmxCustomExport::SetRowNumberFormat(const QString& format) {
    if (!format.contains(QLatin1String("%d")))
        throw ExportError(QStringLiteral("The format has to contain %d string."));
    rowNumberFormat_ = format;
}

QString TmxCustomExport::FileExtension() const {
    if (exportType_ == xtHTML && HTML.Extension == exHTM)
        return QStringLiteral("HTM");
    return QLatin1String(formatInfo(exportType_).extension);
}

QString TmxCustomExport::FileFilter() const {
    const QString extension = FileExtension();
    // The three texts are filled in by one arg() call, so a percent sign inside the filter text is
    // not taken for a placeholder. The pattern shown is in lower case, the one after the bar keeps
    // the extension's own case.
    return QStringLiteral("%1 (*.%2)|*.%3")
        .arg(Messages.DocumentFilter.byKey(QLatin1String(formatInfo(exportType_).filterKey)),
             extension.toLower(), extension);
}

QString TmxDocumentFilter::byKey(const QString& key) const {
    const std::pair<const char*, const QString*> filters[] = {
        {"HTML", &HTML}, {"Excel", &Excel}, {"Word", &Word}, {"Text", &Text}, {"Comma", &Comma},
        {"Tab", &Tab},   {"RTF", &RTF},     {"DIF", &DIF},   {"SYLK", &SYLK},
    };
    for (const auto& [name, filter] : filters)
        if (key == QLatin1String(name))
            return *filter;
    return {};
}

// For a file it is the chosen name with the extension exchanged. For a view it is the first free
// name from ZEP1 to ZEPFFFF, the number in hexadecimal (26 gives ZEP1A), or an empty string when
// all are taken. That name is only looked up, not claimed; reserveViewName claims one.
QString TmxCustomExport::OutputFileName(const QString& extension) const {
    if (ExportStyle == xsFile)
        return changeExtension(FileName, extension);
    for (int unique = 1; unique <= 0xFFFF; ++unique) {
        const QString name = changeExtension(
            withSeparator(tempDir_) + QStringLiteral("ZEP%1").arg(unique, 0, 16).toUpper(),
            extension);
        if (!QFileInfo::exists(name))
            return name;
    }
    return {};
}

QString TmxCustomExport::reserveViewName(const QString& extension) const {
    if (tempDir_.isEmpty())
        throw ExportError(QStringLiteral("Nu pot crea folderul privat al documentelor de "
                                         "vizualizare (Temp din folderul cache al "
                                         "utilizatorului); documentul nu a fost scris."));
    QDir().mkpath(tempDir_);
    for (int unique = 1; unique <= 0xFFFF; ++unique) {
        const QString name = changeExtension(
            withSeparator(tempDir_) + QStringLiteral("ZEP%1").arg(unique, 0, 16).toUpper(),
            extension);
        // exists() follows links and reports false for a link whose target is gone, so links are
        // tested separately and their names passed over.
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        QFile file(name);
        // NewOnly makes the test and the creation one step: if another process takes the name
        // after the check above, the open fails and the next number is tried. On success an empty
        // file stays behind to hold the name. A folder that could not be created also ends here,
        // with every open failing until the loop runs out and the error is thrown.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
    }
    throw ExportError(QStringLiteral("Nu gasesc un nume liber pentru document in %1.")
                          .arg(QDir::toNativeSeparators(tempDir_)));
}

void TmxCustomExport::fireError(TmxExportError error) {
    if (OnError)
        OnError(error);
}

// Returns the name of the written document, or an empty string when nothing was written or the
// target is the clipboard. Setup problems such as a missing source or file name are reported
// through OnError; a format without a writer and a failed write throw ExportError.
QString TmxCustomExport::RunExport() {
    if (source_ == nullptr || !source_->CanExport()) {
        fireError(xeComponentIsNull);
        return {};
    }
    if (Writer == nullptr && !isRegistered(exportType_))
        throw ExportError(unavailableMessage(exportType_));
    source_->SaveState();
    // Restores the source on every way out below, exceptions included. The checks above come
    // before SaveState, so their exits have nothing to restore.
    const auto restore = qScopeGuard([this] { source_->RestoreState(); });
    if (exportType_ == xtClipboard) {
        WriteDocument(QString());
        return {};
    }
    if (FileName.isEmpty() && ExportStyle == xsFile) {
        fireError(xeInvalidFileName);
        return {};
    }
    // The handler may replace the extension, and both the file and the view name are built from
    // the result.
    QString extension = FileExtension();
    if (OnGetExtension)
        OnGetExtension(extension);

    if (ExportStyle == xsFile) {
        const QString name = OutputFileName(extension);
        return WriteDocument(name) ? name : QString();
    }
    const QString name = reserveViewName(extension);
    reservedViewName_ = name;
    bool written = false;
    // `written` stays false when WriteDocument returns false or throws, so the placeholder file
    // goes away in both cases. Once it is true the file is kept, even if opening it fails with an
    // exception.
    const auto dropReserved = qScopeGuard([&] {
        reservedViewName_.clear();
        if (!written)
            QFile::remove(name);
    });
    written = WriteDocument(name);
    // A document that could not be written is not opened: the viewer would show an old or
    // an empty file.
    if (written && OpenDocument)
        OpenDocument(name);
    return written ? name : QString();
}

bool TmxCustomExport::WriteDocument(const QString& fileName) {
    // A factory set on the exporter itself takes precedence over the registered one.
    const WriterFactory factory = Writer != nullptr ? Writer : writerFor(exportType_);
    if (factory == nullptr)
        throw ExportError(unavailableMessage(exportType_));
    if (OnBeginExport)
        OnBeginExport();
    // Needed before any row is formatted: the width of the row-number cells is taken from this
    // total.
    totalRecords_ = source_->CountRecords();
    const bool showProgress = progress_ != nullptr && Options.testFlag(xoShowProgress);
    if (showProgress)
        progress_->start(totalRecords_);
    bool ended = false;
    // Closes the progress display and fires OnEndExport at most once. The flag is set before the
    // calls, so if a handler throws from inside the try block, the catch clause calling this again
    // does not repeat them.
    const auto end = [&](bool fireEnd) {
        if (ended)
            return;
        ended = true;
        if (showProgress)
            progress_->finish();
        if (fireEnd && OnEndExport)
            OnEndExport();
    };

    try {
        // A file the clerk chose in the save dialog is replaced; any other is asked about. The
        // view style's own empty reservation is no file of the clerk's.
        if (!fileName.isEmpty() && fileName != reservedViewName_ && QFileInfo::exists(fileName) &&
            OnFileExist) {
            bool canOverWrite = true;
            OnFileExist(fileName, canOverWrite);
            if (!canOverWrite) {
                fireError(xeFileExist);
                fireError(xeGeneralExportError);
                end(true);
                return false;
            }
        }
        visitedCount_ = 0;
        exportedCount_ = 0;
        sylkRow_ = 1;
        source_->FirstRecord();
        // A source without columns ends quietly: progress is closed, but neither OnError nor
        // OnEndExport fires, and the false result makes RunExport return an empty name.
        if (source_->ColumnCount() == 0) {
            end(false);
            return false;
        }
        DocumentOutput output(fileName);
        const std::unique_ptr<DocumentWriter> writer = factory(*this, output);
        writer_ = writer.get();
        output.setEncoding(writer->textEncoding());
        // Declared after `writer`, so it runs first on the way out and clears writer_ before the
        // object it points to is destroyed.
        const auto forget = qScopeGuard([this] { writer_ = nullptr; });
        // The order matters from here: FormatRow walks plan_, so the plan must exist before the
        // body is written, and commit() is reached only when every step before it came through
        // without an exception.
        planColumns();
        writer->checkDocument();
        writeBody(*writer);
        output.commit();
    } catch (const ExportError&) {
        // An ExportError already carries its own message and goes on unchanged; other exceptions
        // are wrapped below with the document's name.
        fireError(xeGeneralExportError);
        end(true);
        throw;
    } catch (const std::exception& error) {
        fireError(xeGeneralExportError);
        end(true);
        throw ExportError(
            QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(error.what())));
    }
    end(true);
    return true;
}

// Fixes the choice, width and alignment of the columns once per document, so they are not worked
// out again for each cell. An entry is added for hidden columns too, which keeps plan positions
// equal to source column numbers.
void TmxCustomExport::planColumns() {
    const int count = source_->ColumnCount();
    plan_.clear();
    plan_.reserve(count);
    for (int column = 0; column < count; ++column)
        plan_.append({ColumnExported(column), ColumnTextWidth(column, DefaultColumnWidth(column)),
                      source_->ColumnAlignment(column)});
}

void TmxCustomExport::writeBody(DocumentWriter& writer) {
    writer.startDocument();

    QString header;
    if (OnGetHeader)
        OnGetHeader(quint32(totalRecords_), header);
    writer.writeHeaderLines(splitLines(header));

    const bool rowNumbers = Options.testFlag(xoRowNumbers);
    const bool headerRow = Options.testFlag(xoShowHeader);
    if (headerRow) {
        TmxValues captions;
        // Captions are gathered for all columns, hidden ones included, because FormatRow looks
        // values up by source column number and does the skipping itself.
        const int count = source_->ColumnCount();
        captions.reserve(count);
        for (int column = 0; column < count; ++column)
            captions.append(Caption(column));
        writer.openHeaderRow();
        // The row-number cell first: the spreadsheet writes it as it is asked for.
        QString text = rowNumbers ? writer.headerRowNumberCell() : QString();
        // Row numbers are turned off in this call since the header's number cell already stands at
        // the front of the text.
        text += FormatRow(captions, true, false);
        writer.writeRowText(text);
        writer.closeHeaderRow();
    }
    writer.writeHeaderSeparator(headerRow);

    const bool selectedOnly = Options.testFlag(xoSelectedRowsOnly);
    const bool showProgress = progress_ != nullptr && Options.testFlag(xoShowProgress);
    TmxValues values;
    while (!source_->EndOfData(visitedCount_)) {
        // Asked before the read, which moves on to the next record.
        const bool selected = !selectedOnly || source_->RowSelected();
        source_->ReadRecord(values);
        // Fires for unselected records as well; `selected` is const, so a handler cannot change
        // whether the row is written.
        if (OnExport)
            OnExport(quint32(visitedCount_), quint32(totalRecords_), values, selected);
        if (showProgress)
            progress_->advance(visitedCount_);
        if (selected) {
            writer.openRow();
            writer.writeRowText(FormatRow(values, false, rowNumbers));
            writer.closeRow();
            // Counts written rows only, while visitedCount_ counts every record read. With records
            // 2 and 4 selected out of five, the rows are numbered 1 and 2 and progress still runs
            // through all five.
            ++exportedCount_;
        }
        ++visitedCount_;
    }
    writer.afterRows();

    QString footer;
    if (OnGetFooter)
        OnGetFooter(quint32(totalRecords_), footer);
    writer.writeFooter(splitLines(footer),
                       Options.testFlag(xoShowExportDate) ? exportDateLine() : QString());
    writer.finishDocument();
}

QString TmxCustomExport::exportDateLine() const {
    // Read once, so the date and the time belong to the same moment even around midnight.
    const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
    // The text is written as it stands: a percent sign in it is no format.
    return Messages.CreatedText + QLatin1Char(' ') + platform::dates::toText(now.date()) +
           QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// Builds the text of one row, header or record, from the exported columns. It needs writer_ and
// plan_, which WriteDocument sets, and it moves sylkRow_ on by one with each call.
QString TmxCustomExport::FormatRow(const TmxValues& values, bool isHeader, bool withRowNumber) {
    // Every row is built in the same text, which keeps its memory from row to row once the
    // caller has let go of the row before.
    QString& row = rowText_;
    row.resize(0);
    bool first = true;
    const QString separator = writer_->cellSeparator();
    if (withRowNumber && !isHeader) {
        row += RowNumberCell();
        first = false;
    }
    ExportCell cell;
    cell.header = isHeader;
    for (int column = 0; column < plan_.size(); ++column) {
        const ColumnPlan& plan = plan_[column];
        if (!plan.exported)
            continue;
        cell.column = column;
        cell.width = plan.width;
        cell.alignment = plan.alignment;
        // Not copied: the row outlives its cells.
        static const QVariant missing;
        // A record with fewer values than columns gets a null value for the rest, which
        // ValueToText shows as "** NUL **". The pointer refers to `values` and is good only while
        // this call runs.
        cell.value = column < values.size() ? &values[column] : &missing;
        cell.text = ValueToText(*cell.value, plan.width);
        // Decided by what has been written, not by the column number, so hidden leading columns
        // leave no stray separator, and a row number is parted from the first cell.
        if (!first)
            row += separator;
        first = false;
        writer_->appendCell(row, cell);
    }
    // Moved on after the cells, so while they are appended it holds the row being built: 1 for the
    // header and 2 for the first record, or 1 for the first record without a header.
    ++sylkRow_;
    return row;
}

// Gives the formatted number and the width of the widest one, taken from the record total, so that
// all rows line up. With "No. %d" and 120 records the width is that of "No. 120", which is 7.
void TmxCustomExport::rowNumberParts(int row, QString& number, int& width) const {
    if (rowNumberFormat_ == QLatin1String("%d")) {
        // The format of nearly every export, without the work of applying it.
        number = QString::number(row);
        width = totalRecords_ < 0 ? 2 : 1;
        // Counts digits by division: 250 goes to 25 and then 2, which makes 3. A negative total
        // starts at 2 to leave room for its sign.
        for (qint64 rest = qAbs(qint64(totalRecords_)); rest >= 10; rest /= 10)
            ++width;
        return;
    }
    QString widest;
    // If either number cannot be formatted, both fall back to plain digits, so that text and width
    // still belong together.
    if (!formatNumber(rowNumberFormat_, row, number) ||
        !formatNumber(rowNumberFormat_, totalRecords_, widest)) {
        number = QString::number(row);
        widest = QString::number(totalRecords_);
    }
    width = int(widest.size());
}

QString TmxCustomExport::RowNumberCell() const {
    QString number;
    int width = 0;
    // exportedCount_ goes up only after the row is written, so the row in hand is one further.
    rowNumberParts(exportedCount_ + 1, number, width);
    return writer_->rowNumberCell(number, width);
}

QString TmxCustomExport::ValueToText(const QVariant& value, int width) const {
    if (value.isNull())
        return QStringLiteral("** NUL **");
    QString text = value.toString();
    // The symbol counts towards the width: at width 10 with a three-character symbol, 7 characters
    // of the text remain. A symbol longer than the width is still written whole. Width 0 means no
    // limit, and the null text above is not shortened.
    if (Options.testFlag(xoTruncate) && width > 0 && width < text.size())
        text = text.left(std::max<qsizetype>(0, width - TruncateSymbol.size())) + TruncateSymbol;
    return text;
}

// A width set for the column wins if it is a whole number after leading spaces are dropped: "  12"
// gives 12, while an empty text or "12px" gives the default.
int TmxCustomExport::ColumnTextWidth(int column, int defaultWidth) const {
    if (source_ == nullptr || column >= source_->ColumnCount() || column >= ColumnWidths.size())
        return defaultWidth;
    QString text = ColumnWidths[column];
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    bool whole = false;
    const int width = text.toInt(&whole);
    return whole ? width : defaultWidth;
}

int TmxCustomExport::DefaultColumnWidth(int column) const {
    if (source_ == nullptr || column >= source_->ColumnCount())
        return 0;
    using Kind = RowSource::FieldKind;
    const RowSource::ColumnField field = source_->ColumnFieldType(column);
    switch (field.kind) {
    case Kind::Unknown:
        return 16; // "** NECUNOSCUT **"
    case Kind::Binary:
        return 11; // "** BINAR **"
    case Kind::Date:
        // Date and time columns are as wide as the sample moment in their format: "dd.MM.yyyy"
        // gives 10 and "h:mm AMPM" gives 8.
        return sampleLength(DateFormat);
    case Kind::Time:
        return sampleLength(TimeFormat);
    case Kind::DateTime:
        return sampleLength(DateTimeFormat);
    case Kind::Number:
        return 15;
    case Kind::Boolean:
        return int(std::max(Messages.FalseText.size(), Messages.TrueText.size()));
    case Kind::Text:
        return field.size;
    case Kind::Other:
        return 0;
    }
    return 0;
}

bool TmxCustomExport::ColumnExported(int column) const {
    return Options.testFlag(xoExportInvisibles) || source_->ColumnVisible(column);
}

QString TmxCustomExport::Caption(int column) const {
    // An entry in Captions replaces the source's caption even when it is empty; columns past the
    // end of the list take the source's own.
    if (column < Captions.size())
        return Captions[column];
    return source_->ColumnCaption(column);
}

int TmxCustomExport::LineWidth() const {
    const int count = source_->ColumnCount();
    int width = count - 1;
    for (int column = 0; column < count; ++column)
        if (ColumnExported(column))
            width += ColumnTextWidth(column, DefaultColumnWidth(column));
    if (Options.testFlag(xoRowNumbers)) {
        // The cell of the first row, as wide as every row's: after the last row the next
        // number may have a digit more, and the line below the rows would be longer.
        QString number;
        int numberWidth = 0;
        // The width depends on totalRecords_ and the cell on writer_, so with row numbers on this
        // works only while WriteDocument is running.
        rowNumberParts(1, number, numberWidth);
        width += int(writer_->rowNumberCell(number, numberWidth).size()) + 1;
    }
    return width;
}

// Empty when the option for this line is off; otherwise it needs the current writer, so it is
// meant to be called from within a running export.
QString TmxCustomExport::SeparatorLine(bool isHeader) const {
    if (!Options.testFlag(isHeader ? xoHeaderLine : xoFooterLine))
        return {};
    return writer_->separatorLine(LineWidth());
}

void applyRegisterSettings(TmxCustomExport& exporter) {
    exporter.SetExportTypes(TmxExportTypeSet::all());
    exporter.SetExportType(xtExcel);
    exporter.ExportStyle = xsView;
    exporter.Options |= xoRowNumbers;
    exporter.DateFormat = QStringLiteral("dd.MM.yyyy");
    exporter.TimeFormat = QStringLiteral("h:mm AMPM");
    // Set on its own, because the constructor joined DateTimeFormat from the earlier formats and
    // changing the two parts does not rebuild it.
    exporter.DateTimeFormat = QStringLiteral("h:mm AMPM dd.MM.yyyy");
    exporter.ClassName = QStringLiteral("TmxDBGridExport");
    exporter.Messages.Caption = QStringLiteral("Export Grila");
    // The fonts as the register stores them: "MS Sans Serif" 8 pt, the header's bold.
    exporter.EXCEL.DefaultFont = ExportFont();
    exporter.EXCEL.HeaderFont = TmxExcelOptions::boldFont();
    exporter.EXCEL.TableFont = ExportFont();
    exporter.DOC_RTF = registerRtfOptions();
}

} // namespace norvix::exporting
