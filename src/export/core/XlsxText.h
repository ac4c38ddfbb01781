#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The small pieces of a sheet's markup: cell references, dates as serial day numbers and
// inline strings.
namespace norvix::exporting::xlsx {

// "A" for column 0, "Z" for 25, "AA" for 26.
std::string columnLetters(int column);

// "L5" as row 4 and column 11; false when `reference` is no cell reference.
bool parseCellReference(std::string_view reference, int& row, int& column);

// The day number a spreadsheet stores for `date` (1 March 1900 is 61); 0 for a date it cannot
// show as a date: before 1 March 1900 (the 1900 system counts a 29 February that never was,
// and has no day before 1900), after 9999, or invalid.
int dateSerial(QDate date);

// Reads the dates of a list in the program's date format (norvix::platform::dates), a whole list
// quickly: a text of the format's length whose day, month and year stand where the format has
// them is read on the spot, any other through norvix::platform::dates::fromText, with the same
// result.
class DateReader {
public:
    DateReader();
    QDate read(const QString& text) const;

private:
    qsizetype length_ = 0; // 0: every text through norvix::platform::dates
    qsizetype day_ = 0, month_ = 0, year_ = 0;
    QString format_;
};

// A page header or footer text in the sections a workbook's readers expect: a text that names
// no section (&L, &C or &R) is the centre's, as a spreadsheet prints it.
QString sectionedHeaderFooter(const QString& text);

// `<t>text</t>` in UTF-8, as an inline string holds it: &, < and > as entities, a carriage
// return as &#13;, the other control characters that XML cannot hold as _xHHHH_, and blanks
// at either end kept. A text that holds such an escape literally is written as runs
// (`<r><t>..._</t></r><r><t>xHHHH_...</t></r>`) parted so that none holds an escape: readers
// would turn it into its character.
void appendInlineText(std::string& to, QStringView text);

} // namespace norvix::exporting::xlsx
