/*
 * Exports a register of three persons through TmxCustomExport as RTF, Word, DIF and SYLK, and
 * checks the files in two ways. The exact tests build the expected bytes by hand for each format.
 * The read-back test converts the same files with LibreOffice and compares the cells with the
 * texts of the grid. Both start from exportRegister, which fixes the clock so that the export date
 * is the same in every run, and the table of registerTexts serves DIF, SYLK and the read-back
 * alike.
 */
#include "ExportFixture.h"
#include "FakeDisplay.h"
#include "FileContent.h"
#include "LibreOffice.h"
#include "RtfPieces.h"

#include "export/core/mxExport.h"
#include "platform/CodePage.h"
#include "register/core/ListingSource.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace norvix::exporting;
using norvix::testing::convertWithLibreOffice;
using norvix::testing::Deceased;
using norvix::testing::Sex;

namespace {

// Romanian letters, a remark with a backslash and braces, one with a semicolon, one with a
// double quote and neither space nor comma, an address with a comma, empty values.
QList<ExportFixture::Person> persons() {
    // The address stands before the locality here, while the grid shows the locality first. Each
    // value with a special character tries the escaping of some format: the semicolon SYLK, the
    // quotes DIF, the backslash and braces RTF.
    return {
        {1, QStringLiteral("POP ANA"), QStringLiteral("ION"), QStringLiteral("ANA"), QString(),
         QStringLiteral("BRAN"), QStringLiteral("2750101080021"), Sex::Female, QDate(1975, 1, 1),
         Deceased::Yes, QDate(2020, 3, 4), QStringLiteral("mutata; vezi dosarul")},
        {2, QStringLiteral("ŞTEFĂNESCU ION"), QStringLiteral("VASILE"), QStringLiteral("MARIA"),
         QStringLiteral("Str. Morii 3"), QStringLiteral("BRAN"), QStringLiteral("1830517080012"),
         Sex::Male, QDate(1983, 5, 17), Deceased::No, QDate(),
         QStringLiteral("acte in C:\\dosar {vechi}")},
        {3, QStringLiteral("ŢICU ZAHARIA"), QString(), QString(), QStringLiteral("Nr. 12, ap. 4"),
         QStringLiteral("ÎNTORSURA"), QStringLiteral("1900101080031"), Sex::Male, QDate(1990, 1, 1),
         Deceased::No, QDate(), QStringLiteral("zis\"Nea\"")},
    };
}

// What the register's grid shows of them, in its order, under the row-number column.
QList<QStringList> registerTexts() {
    // The empty first heading belongs to the row-number column, so each row has twelve texts. Sex
    // is shown as F or B, a missing date as an empty text, and dates as day, month and year with
    // leading zeros.
    return {
        {"", "Numele si prenumele", "Tatal", "Mama", "Localitatea", "Adresa", "C.N.P.", "Sex",
         "Data nasterii", "Decedat", "Data decesului", "Observatii"},
        {"1", "POP ANA", "ION", "ANA", "BRAN", "", "2750101080021", "F", "01.01.1975", "DA",
         "04.03.2020", "mutata; vezi dosarul"},
        {"2", "ŞTEFĂNESCU ION", "VASILE", "MARIA", "BRAN", "Str. Morii 3", "1830517080012", "B",
         "17.05.1983", "NU", "", "acte in C:\\dosar {vechi}"},
        {"3", "ŢICU ZAHARIA", "", "", "ÎNTORSURA", "Nr. 12, ap. 4", "1900101080031", "B",
         "01.01.1990", "NU", "", "zis\"Nea\""},
    };
}

// This must agree with the clock set in exportRegister, leading zeros included.
constexpr char exportDate[] = "Creat la 21.12.2026 09:05:07";

// The lines of an exported text file, in the platform's character set for them.
QByteArray lines(const QStringList& list) {
    // The last line gets its line end too, which join alone would not give it.
    const QString text = list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    using norvix::platform::codepage::TextFileEncoding;
    return norvix::platform::codepage::textFileEncoding() == TextFileEncoding::Utf8
               ? text.toUtf8()
               : norvix::platform::codepage::encode(text);
}

// The rows of a CSV file as LibreOffice writes it: comma-separated, fields with a comma, a
// quote or a line break in double quotes, quotes doubled.
QList<QStringList> csvRows(const QString& text) {
    // Reads one character at a time; the quoted state decides whether commas and line breaks are
    // data or separators. A row is stored only at its line feed, so the text has to end with one.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Doubled quotes must be tested before a single one, or the field would close too
            // early. The text "zis""Nea""" opens at the first quote, turns each inner pair into
            // one quote and closes at the last, giving zis"Nea".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            // The field still open belongs to this row and is added first. Both are then cleared
            // for the next row.
            rows << (row << field);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            // A carriage return outside quotes is dropped, so rows ending in CR LF and in LF read
            // alike.
            field += c;
        }
    }
    return rows;
}

// A locale whose character set is Windows-1250, as a Romanian Windows has it: LibreOffice reads
// a SYLK file in the locale's character set. Made in `folder` with localedef.
QStringList windows1250Locale(const QString& folder) {
    QProcess localedef;
    // Without an archive, localedef writes the locale as plain files into the folder, so the
    // system's own locales are not touched.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("--no-archive"), QStringLiteral("-i"), QStringLiteral("ro_RO"),
                     QStringLiteral("-f"), QStringLiteral("CP1250"),
                     folder + QStringLiteral("/ro_RO.CP1250")});
    localedef.waitForFinished(120000);
    // LOCPATH makes the C library look in the folder, and LC_ALL must name the locale exactly as
    // it was made there.
    return {QStringLiteral("LOCPATH=") + folder, QStringLiteral("LC_ALL=ro_RO.CP1250")};
}

} // namespace

// The fixture and the display belong to the object and are shared by all slots. Exports of the
// same type go to the same file name, so a file has to be read before the next export of its type.
class RegisterDocuments : public QObject {
    Q_OBJECT

    // The register's export of the fixture in file style, to `base` with the format's extension.
    QString exportRegister(TmxExportType type) {
        const auto listing = fixture.listing();
        ListingSource source(*listing);
        TmxCustomExport exporter;
        // The register's settings are applied first, so that the type, style, file name and clock
        // set below have the last word.
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.SetExportType(type);
        exporter.ExportStyle = xsFile;
        exporter.FileName = fixture.file(QStringLiteral("registru"));
        // A fixed moment with one-digit hour, minute and second also shows that the printed time
        // is padded: 09:05:07.
        exporter.Clock = [] {
            return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
        };
        // The result is the path of the written file with its extension, which the tests then read
        // or convert.
        return exporter.RunExport();
    }

    ExportFixture fixture{persons()};
    FakeDisplay screen;

private slots:
    void rtfAndWord() {
        using namespace rtfpieces;
        // The twelve cells of 1400 at 96 dots per inch end at 17500, beyond the 15815 twips
        // between the margins of the landscape page: narrowed to it, each in proportion.
        const auto definition = [](const char* shading) {
            // The narrowed edges are rounded down: 4375 * 15815 / 17500 = 3953.75 gives 3953. The
            // last edge is the full 15815.
            return rowDefinition(
                QByteArray(borders) + shading,
                {1317, 2636, 3953, 5271, 6589, 7907, 9225, 10543, 11861, 13178, 14497, 15815});
        };
        // Colours count from 0 in this table. The heading row takes text colour 1, white, on
        // background 3, grey, and the rows of persons take colour 2, black, on background 4,
        // white.
        const QByteArray expected =
            QByteArray(start) + fontTable +
            "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"
            "\\red128\\green128\\blue128;\\red255\\green255\\blue255;\\red128\\green255\\blue128;}"
            "\r\n"
            "\\margl461\\margr562\\margt101\\margb120" +
            page + prologue;
        const QByteArray written = readFile(exportRegister(xtRTF));
        // Splitting at the first row lets a difference in the prologue show up apart from one in
        // the table.
        const qsizetype table = written.indexOf("\\trowd");
        QCOMPARE(written.left(table), expected);
        // The cell of the row number comes first, without an alignment of its own, and is empty in
        // the heading. The columns from C.N.P. to Data decesului are centred, in the heading and
        // below it.
        QByteArray rows =
            definition(" \\clcbpat3") +
            " {\\f1\\fs16\\b\\cf1\\cgrid0  \\cell \\ql Numele si prenumele\\cell "
            "\\ql Tatal\\cell \\ql Mama\\cell \\ql Localitatea\\cell \\ql Adresa\\cell "
            "\\qc C.N.P.\\cell \\qc Sex\\cell \\qc Data nasterii\\cell "
            "\\qc Decedat\\cell \\qc Data decesului\\cell \\ql Observatii\\cell " +
            rowEnd;
        rows +=
            definition(" \\clcbpat4") +
            " {\\f2\\fs16\\cf2\\cgrid0 1\\cell \\ql POP ANA\\cell \\ql ION\\cell \\ql ANA\\cell "
            "\\ql BRAN\\cell \\ql \\cell \\qc 2750101080021\\cell \\qc F\\cell "
            "\\qc 01.01.1975\\cell \\qc DA\\cell \\qc 04.03.2020\\cell "
            "\\ql mutata; vezi dosarul\\cell " +
            rowEnd;
        // Each Romanian letter is written twice: as a decimal Unicode number and as its
        // Windows-1250 byte, so Ş is 350 and then aa. The backslash and the braces of the remark
        // are escaped, since RTF would read them as its own syntax.
        rows += definition(" \\clcbpat4") +
                " {\\f2\\fs16\\cf2\\cgrid0 2\\cell \\ql \\u350\\'aaTEF\\u258\\'c3NESCU ION\\cell "
                "\\ql VASILE\\cell \\ql MARIA\\cell \\ql BRAN\\cell \\ql Str. Morii 3\\cell "
                "\\qc 1830517080012\\cell \\qc B\\cell \\qc 17.05.1983\\cell \\qc NU\\cell "
                "\\qc \\cell \\ql acte in C:\\\\dosar \\{vechi\\}\\cell " +
                rowEnd;
        rows += definition(" \\clcbpat4") +
                " {\\f2\\fs16\\cf2\\cgrid0 3\\cell \\ql \\u354\\'deICU ZAHARIA\\cell \\ql \\cell "
                "\\ql \\cell \\ql \\u206\\'ceNTORSURA\\cell \\ql Nr. 12, ap. 4\\cell "
                "\\qc 1900101080031\\cell \\qc B\\cell \\qc 01.01.1990\\cell \\qc NU\\cell "
                "\\qc \\cell \\ql zis\"Nea\"\\cell " +
                rowEnd;
        // The date follows in a paragraph of its own after the table, and the two braces close the
        // document.
        rows += QByteArray(tableEnd) + "\\par \\pard\\plain\\f0\\fs16\\cf0 " +
                QByteArray(exportDate) + "\r\n}}";
        QCOMPARE(written.mid(table), rows);

        // The Word export is the same RTF, byte for byte, under another extension.
        const QString word = exportRegister(xtWord);
        QVERIFY(word.endsWith(QStringLiteral("registru.DOC")));
        QCOMPARE(readFile(word), written);
    }

    void dif() {
        // The tuples: the header row and the three persons.
        QStringList expected{"TABLE",   "0,1",  "\"TMXDBGRIDEXPORT\"",
                             "VECTORS", "0,12", "\"\"",
                             "TUPLES",  "0,4",  "\"\"",
                             "DATA",    "0,0",  "\"\""};
        // Each row opens with -1,0 and BOT, and each cell takes two lines: 1,0 and its text in
        // quotes. Numbers and dates are written as text too. Inner quotes are doubled, so zis"Nea"
        // becomes "zis""Nea""".
        for (const QStringList& row : registerTexts()) {
            expected << "-1,0"
                     << "BOT";
            for (const QString& text : row)
                expected << "1,0"
                         << QLatin1Char('"') +
                                QString(text).replace(QStringLiteral("\""),
                                                      QStringLiteral("\"\"")) +
                                u'"';
        }
        expected << "-1,0"
                 << "EOD";
        QCOMPARE(readFile(exportRegister(xtDIF)), lines(expected));
    }

    void sylk() {
        QStringList expected{"ID;PTMXDBGRIDEXPORT"};
        const QList<QStringList> texts = registerTexts();
        // Columns and rows count from 1. The empty heading above the row numbers gets no record,
        // so the first one is for X2 and Y1, while other empty cells are written with empty
        // quotes. Semicolons are doubled, since a single one would end the field. The text is put
        // in by the last arg, so a percent sign in it would not be taken for a place marker.
        for (int y = 0; y < texts.size(); ++y)
            for (int x = y == 0 ? 1 : 0; x < texts[y].size(); ++x)
                expected << QStringLiteral("C;X%1;Y%2;K\"%3\"")
                                .arg(x + 1)
                                .arg(y + 1)
                                .arg(QString(texts[y][x])
                                         .replace(QStringLiteral(";"), QStringLiteral(";;")));
        expected << "E";
        QCOMPARE(readFile(exportRegister(xtSYLK)), lines(expected));
    }

    // Read back as a clerk's office suite reads them, every cell comes back as the grid shows it.
    void readBack_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("RTF") << int(xtRTF);
        QTest::newRow("Word") << int(xtWord);
        QTest::newRow("DIF") << int(xtDIF);
        QTest::newRow("SYLK") << int(xtSYLK);
    }
    void readBack() {
        QFETCH(int, type);
        const QString file = exportRegister(TmxExportType(type));
        QList<QStringList> expected = registerTexts();
        // RTF and Word are converted to plain text, as they hold a document rather than a sheet.
        if (type == xtRTF || type == xtWord) {
            const auto converted =
                convertWithLibreOffice(file, QStringLiteral("txt:Text (encoded):UTF8"));
            QVERIFY2(converted.ok(), qPrintable(converted.error));
            QStringList paragraphs = QString::fromUtf8(converted.bytes).split(u'\n');
            // The table's cells one per paragraph, after the empty paragraph above it; the
            // export date below it.
            QStringList cells;
            // Four rows of twelve give 48 paragraphs, in reading order.
            for (const QStringList& row : expected)
                cells += row;
            // The converted text may begin with a byte order mark, which has to go before the
            // paragraph can compare as empty.
            QCOMPARE(paragraphs.first().remove(QChar(0xFEFF)), QString());
            QStringList read = paragraphs.mid(1, cells.size());
            // Trimming loses nothing that is tested, as no expected text begins or ends with a
            // space.
            for (QString& text : read)
                text = text.trimmed();
            QCOMPARE(read, cells);
            QVERIFY(paragraphs.contains(QLatin1String(exportDate)));
            return;
        }
        QStringList environment;
        // DIF does not name its character set, so the filter is told which one the file was
        // written in.
        QString inputFilter = QStringLiteral("DIF:%1").arg(norvix::testing::textFileEncoding());
        // The folder is deleted with this object, so it must outlive the conversion, whose
        // environment may point into it.
        QTemporaryDir locale;
        if (type == xtSYLK) {
            inputFilter = QStringLiteral("SYLK");
            // Read in the locale's character set: that of the file where it is Windows-1250.
            if (norvix::platform::codepage::textFileEncoding() ==
                norvix::platform::codepage::TextFileEncoding::Windows1250)
                environment = windows1250Locale(locale.path());
        }
        const auto converted =
            convertWithLibreOffice(file, norvix::testing::csvFilter(), inputFilter, environment);
        QVERIFY2(converted.ok(), qPrintable(converted.error));
        // The heading left out of the SYLK file also comes back as an empty field, so one expected
        // table serves both formats.
        QCOMPARE(csvRows(QString::fromUtf8(converted.bytes)), expected);
    }
};

QTEST_GUILESS_MAIN(RegisterDocuments)
#include "tst_register_documents.moc"
