#include "XlsxWriter.h"

#include "DocumentOutput.h"
#include "ExportTypes.h"
#include "mxExport.h"
#include "platform/ParallelDeflate.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>

namespace norvix::exporting {

namespace {

// The width the register's grid gives a column that names none.
constexpr int gridDefaultPixels = 100;

// The sheet's part of the package, as libxlsxwriter names it.
const QByteArray sheetEntry = QByteArrayLiteral("xl/worksheets/sheet1.xml");

// Deflate level of the sheet: the rows are markup that repeats itself, which the fastest level
// already shrinks to about a sixth, in half the time of zlib's default level.
constexpr int sheetLevel = 1;

// Formatted rows are handed to the deflater in pieces of about this size.
constexpr size_t sheetPiece = 256 * 1024;

// The used range's element, padded with blanks to the length of the widest range a sheet has,
// so that the range found at the end takes its place.
const QByteArray usedRangeOpen = QByteArrayLiteral("<dimension ref=\"");
const QByteArray usedRangeClose = QByteArrayLiteral("\"/>");
constexpr qsizetype usedRangeWidth = 16 + 13 + 3; // <dimension ref="A1:XFD1048576"/>

QByteArray usedRangeField(int lastRow, int lastColumn) {
    QByteArray field = usedRangeOpen + "A1";
    if (lastRow > 0 || lastColumn > 0)
        field += ':' + QByteArray::fromStdString(xlsx::columnLetters(lastColumn)) +
                 QByteArray::number(lastRow + 1);
    field += usedRangeClose;
    return field.leftJustified(usedRangeWidth, ' ');
}

// The deflate form of bytes left as they are: blocks of up to 65,535 bytes, none the last.
QByteArray storedBlocks(const char* bytes, qsizetype length) {
    QByteArray blocks;
    for (qsizetype at = 0; at < length;) {
        const qsizetype piece = std::min<qsizetype>(length - at, 0xFFFF);
        const char header[5] = {0, char(piece & 0xFF), char(piece >> 8), char(~piece & 0xFF),
                                char((~piece >> 8) & 0xFF)};
        blocks.append(header, 5);
        blocks.append(bytes + at, piece);
        at += piece;
    }
    return blocks;
}

lxw_format_alignments horizontal(int alignment) {
    switch (alignment) {
    case 1:
        return LXW_ALIGN_LEFT;
    case 2:
        return LXW_ALIGN_RIGHT;
    case 3:
        return LXW_ALIGN_CENTER;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

XlsxWriter::XlsxWriter(const TmxCustomExport& exporter, DocumentOutput& output,
                       QList<int> columnPixels)
    : DocumentWriter(exporter, output)
    , columnPixels_(std::move(columnPixels)) {}

XlsxWriter::~XlsxWriter() {
    // A document abandoned half-way: its workbook is freed without being written out.
    if (workbook_ != nullptr)
        lxw_workbook_free(workbook_);
}

void XlsxWriter::fail(const QString& what) const {
    throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris: %2")
                          .arg(QDir::toNativeSeparators(output.fileName()), what));
}

void XlsxWriter::check(int error, const char* what) const {
    if (error == LXW_NO_ERROR)
        return;
    // The library writes its workbook beside the document and says no more than which step
    // failed.
    if (platform::isDiskFull(workbookFile_.path()))
        fail(platform::systemErrorText(ENOSPC));
    throw ExportError(QStringLiteral("Documentul %1 nu a putut fi scris (%2): %3")
                          .arg(QDir::toNativeSeparators(output.fileName()), QLatin1String(what),
                               QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxWriter::checkDocument() {
    // The header row, the data rows, then an empty row and the export-date line.
    const qint64 rows = qint64(exporter.TotalRecords()) + 3;
    if (rows > maximumRows)
        throw ExportError(
            QStringLiteral("Documentul %1 nu poate fi scris: lista are %2 de randuri, iar o foaie "
                           "xlsx tine cel mult %3.")
                .arg(QDir::toNativeSeparators(output.fileName()))
                .arg(rows)
                .arg(maximumRows));
}

void XlsxWriter::startDocument() {
    // Beside the document: a folder the document can be written to takes this small one too.
    // Held while the library writes it by name, so that no other export takes it for a
    // leftover of a killed one.
    QString failure;
    if (!workbookFile_.open(QFileInfo(output.fileName()).absolutePath(), QStringLiteral("xlsx"),
                            true, &failure))
        fail(failure);

    // Constant memory: the library's rows go to disk as they are done, as inline strings.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(workbookFile_.path());
    workbook_ = workbook_new_opt(name.constData(), &options);
    if (workbook_ == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_new");
    sheet_ = workbook_add_worksheet(workbook_, "Lista");
    if (sheet_ == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_add_worksheet");

    const TmxExcelOptions& excel = exporter.EXCEL;
    if (excel.Options.testFlag(reSetMargins))
        worksheet_set_margins(sheet_, excel.LeftMargin, excel.RightMargin, excel.TopMargin,
                              excel.BottomMargin);
    if (!excel.Header.isEmpty())
        check(worksheet_set_header(sheet_,
                                   xlsx::sectionedHeaderFooter(excel.Header).toUtf8().constData()),
              "header");
    if (!excel.Footer.isEmpty())
        check(worksheet_set_footer(sheet_,
                                   xlsx::sectionedHeaderFooter(excel.Footer).toUtf8().constData()),
              "footer");

    lxw_col_t column = 0;
    if (exporter.Options.testFlag(xoRowNumbers)) {
        const double digits = QString::number(exporter.TotalRecords()).size();
        check(worksheet_set_column(sheet_, column, column, digits + 2, nullptr), "column");
        ++column;
    }
    rowNumberStyle_ = styleOf(formatFor(Kind::Number, 0));
    const RowSource& source = *exporter.source();
    for (int i = 0; i < source.ColumnCount(); ++i) {
        const int alignment = source.ColumnAlignment(i);
        // Only the formats that cells will have go into the styles.
        const RowSource::FieldKind kind = source.ColumnFieldType(i).kind;
        const auto styleFor = [&](Kind format, RowSource::FieldKind needed) {
            return kind == needed ? styleOf(formatFor(format, alignment)) : std::string();
        };
        columns_.push_back({kind, formatFor(Kind::Caption, alignment),
                            styleOf(formatFor(Kind::Text, alignment)),
                            styleFor(Kind::Date, RowSource::FieldKind::Date),
                            styleFor(Kind::Number, RowSource::FieldKind::Number)});
        if (!exporter.ColumnExported(i))
            continue;
        const int pixels =
            i < columnPixels_.size() && columnPixels_[i] > 0 ? columnPixels_[i] : gridDefaultPixels;
        check(worksheet_set_column_pixels(sheet_, column, column, lxw_col_t(pixels), nullptr),
              "column");
        ++column;
    }
    for (int i = 0; i < int(column); ++i)
        columnLetters_.push_back(xlsx::columnLetters(i));
}

lxw_format* XlsxWriter::formatFor(Kind kind, int alignment) {
    if (!exporter.Options.testFlag(xoUseAlignments))
        alignment = 0;
    lxw_format*& format = formats_[{int(kind), alignment}];
    if (format != nullptr)
        return format;
    format = workbook_add_format(workbook_);
    if (format == nullptr)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "workbook_add_format");
    if (exporter.EXCEL.Options.testFlag(reUseBorders))
        format_set_border(format, LXW_BORDER_THIN);
    if (alignment != 0)
        format_set_align(format, horizontal(alignment));
    if (kind == Kind::Caption && exporter.EXCEL.HeaderFont.bold)
        format_set_bold(format);
    if (kind == Kind::Date)
        format_set_num_format(format, "dd.mm.yyyy");
    return format;
}

// The index the library writes as the cell's style; asking for it also puts the format into
// the workbook's styles, as a cell written with it would.
std::string XlsxWriter::styleOf(lxw_format* format) {
    const int32_t index = lxw_format_get_xf_index(format);
    if (index < 0)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, "format");
    return index == 0 ? std::string() : " s=\"" + std::to_string(index) + '"';
}

void XlsxWriter::writeText(int row, int column, const QString& text, lxw_format* format) {
    if (text.isEmpty())
        check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(column), format), "cell");
    else
        check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column),
                                     text.toUtf8().constData(), format),
              "cell");
}

void XlsxWriter::writeHeaderLines(const QStringList& lines) {
    for (const QString& line : lines)
        writeText(row_++, 0, line, nullptr);
    if (!lines.isEmpty())
        ++row_;
}

void XlsxWriter::openHeaderRow() {
    column_ = 0;
}

QString XlsxWriter::headerRowNumberCell() {
    check(worksheet_write_blank(sheet_, lxw_row_t(row_), 0, formatFor(Kind::Caption, 0)), "cell");
    column_ = 1;
    return {};
}

void XlsxWriter::closeHeaderRow() {
    // The captions stay in sight while the clerk scrolls through the list.
    worksheet_freeze_panes(sheet_, lxw_row_t(row_ + 1), 0);
    ++row_;
}

void XlsxWriter::writeHeaderSeparator(bool) {
    startSheet();
}

// The library's workbook is complete without the data rows: its entries before the sheet go
// into the document, the sheet's beginning too, and the rows follow it through the deflater.
void XlsxWriter::startSheet() {
    if (zip_)
        return;
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr; // closing frees it, whatever its outcome
    check(workbook_close(workbook), "workbook_close");
    QFile made(workbookFile_.path());
    if (!made.open(QIODevice::ReadOnly))
        fail(platform::fileErrorText(made));
    const QByteArray package = made.readAll();
    if (made.error() != QFileDevice::NoError)
        fail(platform::fileErrorText(made));
    made.close();
    workbookFile_.remove();

    std::vector<zip::Entry> entries = zip::readEntries(package);
    const auto sheet = std::find_if(entries.begin(), entries.end(), [](const zip::Entry& entry) {
        return entry.name == sheetEntry;
    });
    if (sheet == entries.end())
        fail(QStringLiteral("registrul de lucru nu are foaia %1").arg(QLatin1String(sheetEntry)));
    QByteArray xml = zip::entryData(*sheet);

    // The library's rows end the sheet's beginning; an empty sheet has them in one element.
    qsizetype end = xml.indexOf("</sheetData>");
    if (end < 0) {
        const qsizetype empty = xml.indexOf("<sheetData/>");
        if (empty < 0)
            fail(QStringLiteral("foaia registrului de lucru nu are randuri"));
        xml.replace(empty, 12, "<sheetData></sheetData>");
        end = empty + 11;
    }
    sheetStart_ = xml.left(end);
    sheetEnd_ = xml.mid(end);
    const qsizetype range = sheetStart_.indexOf(usedRangeOpen);
    if (range >= 0) {
        const qsizetype close = sheetStart_.indexOf(usedRangeClose, range);
        if (close < 0)
            fail(QStringLiteral("foaia registrului de lucru are un domeniu ilizibil"));
        // The library's range covers its own rows.
        const QByteArray reference =
            sheetStart_.mid(range + usedRangeOpen.size(), close - range - usedRangeOpen.size());
        const qsizetype colon = reference.indexOf(':');
        if (colon >= 0 && !xlsx::parseCellReference(reference.mid(colon + 1).toStdString(),
                                                    lastRow_, lastColumn_))
            fail(QStringLiteral("foaia registrului de lucru are un domeniu ilizibil"));
        sheetStart_.replace(range, close + usedRangeClose.size() - range,
                            usedRangeField(lastRow_, lastColumn_));
        usedRangeAt_ = range;
    }

    zip_ = std::make_unique<zip::Writer>(
        [this](const char* bytes, qint64 length) { output.write(bytes, qsizetype(length)); },
        [this](qint64 position, const char* bytes, qint64 length) {
            output.overwrite(position, bytes, qsizetype(length));
        });
    auto entry = entries.begin();
    for (; entry != sheet; ++entry)
        zip_->copy(*entry);
    entriesAfterSheet_.assign(std::make_move_iterator(sheet + 1),
                              std::make_move_iterator(entries.end()));

    // The beginning goes in as it stands, so that the used range can be written into it at
    // the end; the deflated rows follow it on a byte boundary.
    zip_->beginEntry(sheetEntry);
    const qsizetype before = usedRangeAt_ >= 0 ? usedRangeAt_ : sheetStart_.size();
    const QByteArray first = storedBlocks(sheetStart_.constData(), before);
    zip_->writeData(first.constData(), first.size());
    if (usedRangeAt_ >= 0) {
        usedRangeOffset_ = zip_->position() + 5;
        const QByteArray field = storedBlocks(sheetStart_.constData() + before, usedRangeWidth);
        zip_->writeData(field.constData(), field.size());
        const QByteArray rest = storedBlocks(sheetStart_.constData() + before + usedRangeWidth,
                                             sheetStart_.size() - before - usedRangeWidth);
        zip_->writeData(rest.constData(), rest.size());
    }
    sheetDeflater_ = std::make_unique<platform::ParallelDeflater>(
        [this](const char* bytes, qint64 length) { zip_->writeData(bytes, length); },
        platform::DeflateSettings{sheetLevel, platform::DeflateContainer::Raw, 0});
    xml_.reserve(sheetPiece + 64 * 1024);
}

void XlsxWriter::openSheetRow() {
    if (rowOpen_)
        return;
    rowOpen_ = true;
    rowDigits_ = std::to_string(row_ + 1);
    xml_ += "<row r=\"";
    xml_ += rowDigits_;
    xml_ += "\">";
    lastRow_ = std::max(lastRow_, row_);
}

void XlsxWriter::putReference(int column) {
    openSheetRow();
    xml_ += "<c r=\"";
    xml_ += columnLetters_[size_t(column)];
    xml_ += rowDigits_;
    xml_ += '"';
    lastColumn_ = std::max(lastColumn_, column);
}

void XlsxWriter::putText(int column, const QString& text, std::string_view style) {
    // A cell without text or style is no cell, as the library leaves it.
    if (text.isEmpty() && style.empty())
        return;
    putReference(column);
    xml_ += style;
    if (text.isEmpty()) {
        xml_ += "/>";
        return;
    }
    xml_ += " t=\"inlineStr\"><is>";
    xlsx::appendInlineText(xml_, text);
    xml_ += "</is></c>";
}

void XlsxWriter::putNumber(int column, std::string_view number, std::string_view style) {
    putReference(column);
    xml_ += style;
    xml_ += "><v>";
    xml_ += number;
    xml_ += "</v></c>";
}

void XlsxWriter::flushSheet(bool always) {
    if (xml_.size() < sheetPiece && !always)
        return;
    sheetDeflater_->write(xml_.data(), qint64(xml_.size()));
    xml_.clear();
}

void XlsxWriter::appendCell(QString& /*row*/, const ExportCell& cell) {
    const int column = column_++;
    const ColumnStyle& style = columns_[size_t(cell.column)];
    if (cell.header) {
        writeText(row_, column, cell.text, style.caption);
        return;
    }
    const bool asText = exporter.EXCEL.Options.testFlag(reCellsAsText);
    if (!asText && style.kind == RowSource::FieldKind::Date) {
        const int serial = xlsx::dateSerial(dates_.read(cell.text));
        if (serial > 0) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, serial).ptr;
            putNumber(column, std::string_view(digits, size_t(end - digits)), style.date);
            return;
        }
    }
    if (!asText && style.kind == RowSource::FieldKind::Number) {
        bool ok = false;
        const double number = cell.text.toDouble(&ok);
        if (ok && std::isfinite(number)) {
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            putNumber(column, std::string_view(digits, size_t(end - digits)), style.number);
            return;
        }
    }
    // Text stays text: a personal numeric code keeps its thirteen digits.
    putText(column, cell.text, style.text);
}

QString XlsxWriter::rowNumberCell(const QString& number, int) {
    bool whole = false;
    const qint64 value = number.toLongLong(&whole);
    if (whole) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        putNumber(0, std::string_view(digits, size_t(end - digits)), rowNumberStyle_);
    } else {
        putText(0, number, rowNumberStyle_);
    }
    column_ = 1;
    return {};
}

void XlsxWriter::openRow() {
    startSheet();
    column_ = 0;
}

void XlsxWriter::closeRow() {
    if (rowOpen_) {
        xml_ += "</row>";
        rowOpen_ = false;
    }
    ++row_;
    flushSheet(false);
}

void XlsxWriter::writeRowText(const QString&) {}

void XlsxWriter::writeFooter(const QStringList& lines, const QString& exportDate) {
    startSheet();
    ++row_; // an empty row under the list
    QStringList all = lines;
    if (!exportDate.isEmpty())
        all.append(exportDate);
    for (const QString& line : std::as_const(all)) {
        putText(0, line, {});
        closeRow();
    }
}

void XlsxWriter::finishDocument() {
    startSheet();
    xml_.append(sheetEnd_.constData(), size_t(sheetEnd_.size()));
    flushSheet(true);
    sheetDeflater_->finish();

    // The used range, now known, in its place at the beginning, which the CRC then covers.
    if (usedRangeAt_ >= 0) {
        const QByteArray field = usedRangeField(std::max(lastRow_, 0), std::max(lastColumn_, 0));
        sheetStart_.replace(usedRangeAt_, usedRangeWidth, field);
        output.overwrite(usedRangeOffset_, field.constData(), field.size());
    }
    const uLong startCrc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(sheetStart_.constData()),
              uInt(sheetStart_.size()));
    const uLong crc =
        crc32_combine(startCrc, sheetDeflater_->crc32(), z_off_t(sheetDeflater_->inputSize()));
    zip_->endEntry(quint32(crc),
                   quint64(sheetStart_.size()) + quint64(sheetDeflater_->inputSize()));
    sheetDeflater_.reset();
    for (const zip::Entry& entry : entriesAfterSheet_)
        zip_->copy(entry);
    zip_->finish();
}

} // namespace norvix::exporting
