#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a document the way a clerk's office suite does: LibreOffice without a window converts
// it, and the test looks at what came out. Each conversion runs with a profile folder of its
// own, so that conversions in parallel tests do not meet.
namespace norvix::testing {

struct Converted {
    QByteArray bytes; // the converted file
    QString error;    // empty on success: what went wrong otherwise
    bool ok() const { return error.isEmpty(); }
};

// Text encodings as LibreOffice's filter options name them.
inline constexpr int utf8Encoding = 76;
inline constexpr int windows1250Encoding = 33;

// The encoding of the exported text files on this platform
// (platform::codepage::textFileEncoding()).
int textFileEncoding();

// The filter options of LibreOffice's CSV filter: comma-separated, double quotes, `encoding`.
QString csvFilter(int encoding = utf8Encoding);

// Converts `file` with `soffice --headless --convert-to convertTo`, for example
// csvFilter() for a spreadsheet or "txt:Text (encoded):UTF8" for a text document.
// `inputFilter`, when given, names the import filter with its options (for a CSV read in a
// given character set: "CSV:44,34,33"). `environment` adds variables, NAME=VALUE, to
// LibreOffice's (a locale whose character set a format without one is read in).
Converted convertWithLibreOffice(const QString& file, const QString& convertTo,
                                 const QString& inputFilter = {},
                                 const QStringList& environment = {});

} // namespace norvix::testing
