#include "SettingsFile.h"

#include "DbfIo.h"
#include "StoreError.h"
#include "platform/CodePage.h"
#include "platform/FileNames.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <optional>

namespace norvix::store {

namespace {

// The identifier column is DECIMAL(10,0): the counter and its successor must fit it.
constexpr qint64 largestCounter = 9'999'999'998;
constexpr qint64 smallestCounter = -999'999'999;

// How the file is written: in the program's code page, unless it begins with a byte-order
// mark, which says what it is. A file in UTF-16 is handled as UTF-8 and written back in UTF-16.
enum class Encoding { CodePage, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct Lines {
    QByteArrayList lines; // without their line ends, in the code page or, for the others, UTF-8
    QByteArray lineEnd = QByteArrayLiteral("\r\n");
    Encoding encoding = Encoding::CodePage;

    QString decode(QByteArrayView bytes) const {
        return encoding == Encoding::CodePage ? platform::codepage::decode(bytes)
                                              : QString::fromUtf8(bytes);
    }
    QByteArray encode(const QString& text) const {
        return encoding == Encoding::CodePage ? platform::codepage::encode(text) : text.toUtf8();
    }
};

constexpr char utf8Mark[] = "\xEF\xBB\xBF";
constexpr char utf16LittleMark[] = "\xFF\xFE";
constexpr char utf16BigMark[] = "\xFE\xFF";

// The content as the lines hold it, and the encoding its byte-order mark names.
QByteArray unmarked(const QByteArray& content, Encoding& encoding) {
    if (content.startsWith(utf8Mark)) {
        encoding = Encoding::Utf8;
        return content.mid(3);
    }
    const bool little = content.startsWith(utf16LittleMark);
    if (!little && !content.startsWith(utf16BigMark))
        return content;
    encoding = little ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian;
    QString text;
    text.resize((content.size() - 2) / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(content[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(content[3 + 2 * i]);
        text[i] = QChar(little ? char16_t(first | second << 8) : char16_t(first << 8 | second));
    }
    return text.toUtf8();
}

QByteArray marked(const QByteArray& bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::CodePage:
        return bytes;
    case Encoding::Utf8:
        return utf8Mark + bytes;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        break;
    }
    const bool little = encoding == Encoding::Utf16LittleEndian;
    const QString text = QString::fromUtf8(bytes);
    QByteArray out(little ? utf16LittleMark : utf16BigMark);
    out.reserve(2 + 2 * text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out.append(little ? low : high);
        out.append(little ? high : low);
    }
    return out;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Cuts blanks and control characters from both ends, as Windows does with names and values.
QByteArray trimmed(QByteArray text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> sectionName(const Lines& content, const QByteArray& line) {
    const QByteArray text = trimmed(line);
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return content.decode(trimmed(text.mid(1, close - 1)));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of an entry line, or nothing for a comment or a line without '='.
std::optional<QString> keyName(const Lines& content, const QByteArray& line) {
    const QByteArray text = trimmed(line);
    if (text.startsWith(';'))
        return std::nullopt;
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return content.decode(trimmed(text.left(equals)));
}

QString entryValue(const Lines& content, const QByteArray& line) {
    QByteArray value = trimmed(line.mid(line.indexOf('=') + 1));
    // Windows drops one pair of quotes around a value.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        value = value.mid(1, value.size() - 2);
    return content.decode(value);
}

Lines load(const QString& path) {
    Lines result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Nu pot citi fisierul %1: %2")
                             .arg(shown(path), platform::fileErrorText(file)));
    const QByteArray content = unmarked(file.readAll(), result.encoding);
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("Nu pot citi fisierul %1: %2")
                             .arg(shown(path), platform::fileErrorText(file)));
    if (content.isEmpty())
        return result;
    if (!content.contains("\r\n"))
        result.lineEnd = QByteArrayLiteral("\n");
    result.lines = content.split('\n');
    if (result.lines.last().isEmpty())
        result.lines.removeLast();
    for (QByteArray& line : result.lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return result;
}

void store(const QString& path, const Lines& content) {
    QSaveFile file(path);
    QByteArray bytes;
    for (const QByteArray& line : content.lines)
        bytes += line + content.lineEnd;
    bytes = marked(bytes, content.encoding);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !platform::commitWhole(file))
        throw StoreError(QStringLiteral("Nu pot scrie fisierul %1: %2")
                             .arg(shown(path), platform::fileErrorText(file)));
    // The rename must reach the disk before the caller writes the row that uses the counter:
    // a counter lost in a crash would hand that identifier out again.
    try {
        detail::OsFile::syncFolderOf(path);
    } catch (const StoreError&) {
        throw StoreError(QStringLiteral("Nu pot scrie fisierul %1: %2")
                             .arg(shown(path), detail::lastErrorText()));
    }
}

// The line of `key` in `section`, and the line after the section's last entry.
struct Place {
    qsizetype section = -1;
    qsizetype entry = -1;
    qsizetype sectionEnd = -1;
};

Place find(const Lines& content, const QString& section, const QString& key) {
    Place place;
    bool inside = false;
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const QByteArray& line = content.lines[i];
        if (const auto name = sectionName(content, line)) {
            if (inside)
                break; // only the first section of that name counts
            inside = sameName(*name, section);
            if (inside) {
                place.section = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!trimmed(line).isEmpty())
            place.sectionEnd = i + 1;
        if (const auto name = keyName(content, line); name && sameName(*name, key)) {
            place.entry = i;
            break;
        }
    }
    return place;
}

} // namespace

SettingsFile::SettingsFile(QString path)
    : path_(platform::files::resolveIgnoringCase(path)) {}

QString SettingsFile::read(const QString& section, const QString& key) const {
    const Lines content = load(path_);
    const Place place = find(content, section, key);
    return place.entry < 0 ? QString() : entryValue(content, content.lines[place.entry]);
}

void SettingsFile::write(const QString& section, const QString& key, const QString& value) const {
    // A line break would start a line of its own: another key, or another section.
    const auto breaksLines = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (breaksLines(section) || breaksLines(key) || breaksLines(value) ||
        section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
        trimmed(platform::codepage::encode(key)).isEmpty())
        throw StoreError(QStringLiteral("Cheia \"%1\" din sectiunea \"%2\" nu poate fi scrisa in "
                                        "fisierul %3.")
                             .arg(key, section, shown(path_)));
    Lines content = load(path_);
    const Place place = find(content, section, key);
    const QByteArray entry = content.encode(key) + '=' + content.encode(value);
    if (place.entry >= 0) {
        content.lines[place.entry] = entry;
    } else if (place.section >= 0) {
        content.lines.insert(place.sectionEnd, entry);
    } else {
        if (!content.lines.isEmpty() && !trimmed(content.lines.last()).isEmpty())
            content.lines.append(QByteArray());
        content.lines.append('[' + content.encode(section) + ']');
        content.lines.append(entry);
    }
    store(path_, content);
}

QString SettingsFile::takeCounterValue(const QString& key, std::optional<qint64> atLeast) const {
    QString text = read(counterSection, key);
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool whole = false;
    qint64 value = text.toLongLong(&whole);
    if (!whole || value < smallestCounter || value > largestCounter)
        throw StoreError(
            QStringLiteral("Valoarea \"%1\" a cheii %2 din fisierul %3 nu este un numar intreg.")
                .arg(text, key, shown(path_)));
    if (atLeast && value < *atLeast) {
        if (*atLeast > largestCounter)
            throw StoreError(QStringLiteral("Cheia %1 din fisierul %2 nu mai poate da un "
                                            "identificator nou: %3 este cel mai mare.")
                                 .arg(key, shown(path_))
                                 .arg(largestCounter));
        value = *atLeast;
    }
    write(counterSection, key, QString::number(value + 1));
    // The plain decimal text, so that "041" gives the identifier the table will show as 41.
    return QString::number(value);
}

} // namespace norvix::store
