/*
 * Builds a small register, exports it through the real listing and exporter, and gives tests the
 * means to compare the result. The constructor chains the parts: the table feeds the listing
 * query, the source refers to that query, and the exporter holds a pointer to the source, so all
 * of them live together in the fixture. The free functions read files back or load expected ones,
 * converting between UTF-8 and the platform's character set.
 */
#include "RegisterExportFixture.h"

#include "FileContent.h"
#include "platform/CodePage.h"

using namespace norvix;
using norvix::testing::Deceased;
using norvix::testing::Sex;

namespace {

// The letters with cedilla (Ş, Ţ) are the ones Windows-1250 can hold. Only the fifth person has a
// date of death, and the sixth exists just to be deleted by the constructor.
QList<ExportFixture::Person> persons() {
    const auto s = [](const char* text) {
        return QString::fromUtf8(text);
    };
    return {
        {1,
         s("ŞTEFĂNESCU ŢICU"),
         s("GHEORGHE"),
         s("MARIA"),
         s("Str. Lungă 5"),
         s("BRAŞOV"),
         s("1850312080011"),
         Sex::Male,
         QDate(1985, 3, 12),
         Deceased::No,
         {},
         {}},
        {2,
         s("POPESCU ANA"),
         s("ION"),
         s("ELENA"),
         s("Bd. Eroilor 2"),
         s("CLUJ"),
         s("2900101120022"),
         Sex::Female,
         QDate(1990, 1, 1),
         Deceased::No,
         {},
         s("mutata, Cluj")},
        {3,
         s("IONESCU VASILE"),
         s("PETRE"),
         s("IOANA"),
         {},
         s("SIBIU"),
         s("1700615320033"),
         Sex::Male,
         QDate(1970, 6, 15),
         Deceased::No,
         {},
         s("zis \"Lica\"")},
        {4,
         s("MARIN ELENA"),
         s("DAN"),
         s("RODICA"),
         s("Nr. 7"),
         s("ARAD"),
         s("2651130020044"),
         Sex::Female,
         QDate(1965, 11, 30),
         Deceased::No,
         {},
         s("rand unu\r\nrand doi")},
        {5,
         s("DUMITRU PETRE"),
         s("VASILE"),
         s("ANA"),
         {},
         s("IAŞI"),
         s("1401224220055"),
         Sex::Male,
         QDate(1940, 12, 24),
         Deceased::Yes,
         QDate(2020, 2, 29),
         s("<b>vezi</b> & \"nota\"")},
        {6,
         s("VLAD MIHAI"),
         s("ION"),
         s("ANA"),
         {},
         s("DEVA"),
         s("1800101200066"),
         Sex::Male,
         QDate(1980, 1, 1),
         Deceased::No,
         {},
         s("sters")},
    };
}

} // namespace

RegisterExportFixture::RegisterExportFixture()
    : table_(persons()) {
    // Person 6 is deleted before the listing is made, so the exports have five persons to show.
    store::Query remove;
    registering::prepareDelete(remove, table_.path(), 6);
    remove.execute();
    listing_ = table_.listing();
    source_ = std::make_unique<exporting::ListingSource>(*listing_);

    exporting::applyRegisterSettings(exporter_);
    exporter_.setSource(source_.get());
    // The export date is printed in the document; a running clock would make every comparison with
    // an expected file fail.
    exporter_.Clock = [] {
        return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9));
    };
    exporter_.ExportStyle = exporting::xsFile;
    exporter_.FileName = table_.file(QStringLiteral("lista"));
}

QString RegisterExportFixture::exportTo(exporting::TmxExportType type) {
    // Only the type changes between calls; the source, the settings and the base file name stay as
    // the constructor set them.
    exporter_.SetExportType(type);
    return exporter_.RunExport();
}

void RegisterExportFixture::filter(const QString& text) {
    listing_->setFilterText(text);
    listing_->setFiltered(true);
}

QStringList fileLines(const QString& path) {
    QStringList lines = platform::codepage::decode(readFile(path)).split(QStringLiteral("\r\n"));
    // A file ending in CR LF splits into one empty text too many: "a\r\nb\r\n" gives "a", "b" and
    // "". Just that one is dropped, so a blank line before it is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList textFileLines(const QString& path) {
    const QByteArray bytes = readFile(path);
    QStringList lines =
        (platform::codepage::textFileEncoding() == platform::codepage::TextFileEncoding::Utf8
             ? QString::fromUtf8(bytes)
             : platform::codepage::decode(bytes))
            .split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray textFileBytes(const QString& text) {
    return platform::codepage::textFileEncoding() == platform::codepage::TextFileEncoding::Utf8
               ? text.toUtf8()
               : platform::codepage::encode(text);
}

QByteArray expectedTextBytes(const char* name) {
    // Expected texts are kept in UTF-8, so they are decoded first and then encoded as the
    // platform's exports are.
    return textFileBytes(QString::fromUtf8(expectedBytes(name)));
}

QByteArray expectedBytes(const char* name) {
    return readFile(QStringLiteral(NORVIX_SOURCE_DIR "/tests/export/expected/") +
                    QLatin1String(name));
}
