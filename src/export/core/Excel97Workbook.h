#pragma once

#include "CompoundFile.h"
#include "ExportFont.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>

namespace norvix::exporting {

class DocumentOutput;

// A workbook of one sheet in the Excel 97 format: the records of the workbook and of its sheet
// in the "Workbook" stream of a compound document, texts in Unicode. Cells go out as they are
// written, in rows from the top, so that a long sheet is never held whole in memory; the
// sheet's used range, which comes before its cells, is put in at the end.
class Excel97Workbook {
public:
    // The rows and columns of a sheet.
    static constexpr int rows = 65536;
    static constexpr int columns = 256;

    struct Settings {
        QString sheetName = QStringLiteral("Lista");
        std::array<ExportFont, 3> fonts; // a cell style's font is an index into these
        QString header;                  // page header and footer; empty: none
        QString footer;
        bool margins = false; // the four margins below; otherwise the reader's own
        double leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
        int columnWidth = 0; // of every column, in characters; 0: the reader's default
        bool protectedSheet = false;
    };

    enum Alignment : std::uint8_t { General, Left, Centre, Right };

    // How a cell looks: one of the three fonts, the horizontal alignment, thin borders on its
    // four sides or none. A text that holds a line break is shown on several lines.
    struct Style {
        std::uint8_t font = 0;
        Alignment alignment = General;
        bool borders = false;
    };

    explicit Excel97Workbook(DocumentOutput& output);

    Excel97Workbook(const Excel97Workbook&) = delete;
    Excel97Workbook& operator=(const Excel97Workbook&) = delete;

    // The workbook's records and the sheet's up to its cells.
    void start(const Settings& settings);

    // Cells, row and column from 0, below and right of those written before.
    void blank(int row, int column, Style style);
    void number(int row, int column, double value, Style style);
    // A line break (CR LF, CR or LF) is kept as the sheet's own, LF. A text longer than a cell
    // record holds (over 4,000 characters) is cut.
    void text(int row, int column, QStringView text, Style style);

    // The sheet's last records, its used range, and the container.
    void finish();

private:
    char* record(std::uint16_t type, std::uint16_t length);
    char* cell(std::uint16_t type, std::uint16_t length, int row, int column, std::uint16_t format);
    void flush(bool always);

    CompoundFileWriter container_;
    std::string pending_;            // records not yet in the container
    std::uint64_t dimensionsAt_ = 0; // where the used range stands in the stream
    int firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1;
};

} // namespace norvix::exporting
