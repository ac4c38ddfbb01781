#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>

// Windows-1250, the Romanian ANSI code page, in which every 8-bit file of the program is
// written: the tables, the archive's names and the exports.
namespace norvix::platform::codepage {

QString decode(QByteArrayView bytes);

// The same text as decode() gives, appended to `out` in UTF-8, for output that is written
// as bytes.
void appendUtf8(QByteArrayView bytes, std::string& out);

// The byte for one character, or 0 when the code page cannot hold it. Ș ș Ț ț (comma below)
// become Ş ş Ţ ţ, the letters Windows-1250 has for them.
char encodeChar(QChar character);

bool canEncode(QChar character);

// The first character of `text` that the code page cannot hold, or -1 when all fit.
qsizetype firstUnencodable(QStringView text);

// Throws nothing: a character the code page cannot hold becomes '?'. Callers that must not
// lose a character check firstUnencodable() first.
QByteArray encode(QStringView text);

// encode() into `out`, which has room for text.size() bytes: one byte for each character.
void encodeInto(QStringView text, char* out);

// `text` in UTF-8 into `out`, which has room for 3 * text.size() bytes; gives the number of
// bytes written. Half a surrogate pair, which is no character, becomes U+FFFD.
qsizetype encodeUtf8Into(QStringView text, char* out);

// The character set of the plain text files that the clerk opens in other programs (the
// exported text, CSV, tab-separated, DIF and SYLK files): the system's own, Windows-1250 on
// Windows as the tables are, and UTF-8 on the other platforms, whose programs read a text
// file in UTF-8 unless told otherwise.
enum class TextFileEncoding { Windows1250, Utf8 };
TextFileEncoding textFileEncoding();

} // namespace norvix::platform::codepage
