/*
 * Checks the helpers that turn values into the forms a worksheet file needs: cell references, date
 * serials and inline text markup. References are tested in both directions, dates both as serial
 * numbers and as text read back by DateReader. The limits of a sheet and of the serial calendar
 * are covered by values on and just past the edge. The markup rows show which characters have to
 * be escaped so that a reader gets the same text back.
 */
#include "export/core/XlsxText.h"
#include "platform/DateFormat.h"

#include <QTest>

namespace xlsx = norvix::exporting::xlsx;

class TestXlsxText : public QObject {
    Q_OBJECT

private slots:
    void columnLettersBothWays_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        // Columns count from 0 and the letters have no zero digit: 26 single letters cover 0 to
        // 25, 676 pairs cover 26 to 701, and AAA follows at 702. XFD is 24 * 676 + 6 * 26 + 4 - 1
        // = 16383.
        QTest::newRow("first") << 0 << QStringLiteral("A");
        QTest::newRow("last single") << 25 << QStringLiteral("Z");
        QTest::newRow("first double") << 26 << QStringLiteral("AA");
        QTest::newRow("last double") << 701 << QStringLiteral("ZZ");
        QTest::newRow("first triple") << 702 << QStringLiteral("AAA");
        QTest::newRow("last of a sheet") << 16383 << QStringLiteral("XFD");
    }

    void columnLettersBothWays() {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(QString::fromStdString(xlsx::columnLetters(column)), letters);
        // Both start at -1, which no valid reference gives, so a result left unset is noticed. The
        // row comes back counted from 0: the 7 in the text is row 6.
        int row = -1, parsed = -1;
        QVERIFY(
            xlsx::parseCellReference((letters + QStringLiteral("7")).toStdString(), row, parsed));
        QCOMPARE(row, 6);
        QCOMPARE(parsed, column);
    }

    void badCellReference_data() {
        QTest::addColumn<QString>("reference");
        // XFE is one column past the last and 1048577 one row past it. Rows in a reference start
        // at 1, which rules out A0, and small letters are refused.
        for (const char* bad : {"", "A", "7", "a1", "A0", "A1:", "A 1", "XFE1", "A1048577", "1A"})
            QTest::newRow(bad) << QString::fromLatin1(bad);
    }

    void badCellReference() {
        QFETCH(QString, reference);
        int row = -1, column = -1;
        QVERIFY(!xlsx::parseCellReference(reference.toStdString(), row, column));
    }

    void dateSerials_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("serial");
        // The serial calendar of spreadsheets has a 29 February 1900 that did not exist: 31 + 29 +
        // 1 = 61. Serials agree with real dates from 1 March on, and 0 stands for a date that gets
        // no serial.
        QTest::newRow("first day counted right") << QDate(1900, 3, 1) << 61;
        QTest::newRow("a day before it") << QDate(1900, 2, 28) << 0;
        QTest::newRow("before 1900") << QDate(1890, 5, 1) << 0;
        QTest::newRow("leap day") << QDate(2000, 2, 29) << 36585;
        QTest::newRow("a death date") << QDate(2020, 3, 4) << 43894;
        QTest::newRow("last day") << QDate(9999, 12, 31) << 2958465;
        QTest::newRow("after 9999") << QDate(10000, 1, 1) << 0;
        QTest::newRow("invalid") << QDate() << 0;
    }

    void dateSerials() {
        QFETCH(QDate, date);
        QFETCH(int, serial);
        QCOMPARE(xlsx::dateSerial(date), serial);
    }

    // The quick reading gives what the program's own reading gives, for every shape of text.
    void datesReadAsTheProgramReadsThem() {
        const QDate day(1983, 5, 17);
        const QString text = norvix::platform::dates::toText(day);
        // The first texts come from toText and the damaged ones are made from its result, so they
        // follow the program's own date format. The fixed ones add an impossible day, a missing
        // digit, other separators and zeros.
        QStringList texts{text,
                          norvix::platform::dates::toText(QDate(2000, 2, 29)),
                          norvix::platform::dates::toText(QDate(1890, 1, 1)),
                          QStringLiteral(" ") + text,
                          text + QStringLiteral(" "),
                          QString(text).replace(QLatin1Char('7'), QLatin1Char('x')),
                          QString(text).replace(QLatin1Char('1'), QLatin1Char(' ')),
                          QStringLiteral("31.02.1980"),
                          QStringLiteral("1.05.1980"),
                          QStringLiteral("01/05/1980"),
                          QStringLiteral("1980-05-01"),
                          QStringLiteral("00.00.0000"),
                          QString()};
        const xlsx::DateReader reader;
        for (const QString& each : texts)
            QVERIFY2(reader.read(each) == norvix::platform::dates::fromText(each),
                     qPrintable(each));
        // Without this check the loop would also pass if both readers gave an invalid date for
        // everything.
        QCOMPARE(reader.read(text), day);
    }

    void inlineText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("markup");
        QTest::newRow("plain") << QStringLiteral("POP ANA") << QByteArray("<t>POP ANA</t>");
        QTest::newRow("empty") << QString() << QByteArray("<t></t>");
        // An ampersand that looks like an entity is text too, so &amp; becomes &amp;amp;. Quotes
        // need no escape outside attributes.
        QTest::newRow("markup characters") << QStringLiteral("<b>&amp;\"'</b>")
                                           << QByteArray("<t>&lt;b&gt;&amp;amp;\"'&lt;/b&gt;</t>");
        QTest::newRow("Romanian letters")
            << QStringLiteral("ŞTEFĂNESCU ŢIPLEA Î") << QByteArray("<t>ŞTEFĂNESCU ŢIPLEA Î</t>");
        // Without xml:space a reader may drop blanks at the ends of the text.
        QTest::newRow("blanks at the ends kept")
            << QStringLiteral("  vecin ") << QByteArray("<t xml:space=\"preserve\">  vecin </t>");
        QTest::newRow("line break kept inside")
            << QStringLiteral("a\tb\nc") << QByteArray("<t>a\tb\nc</t>");
        // XML does not allow characters such as 01 even as references, so they are written as
        // _xHHHH_. A bare CR would be read back as LF, hence &#13;. The literal is split because a
        // hexadecimal escape takes in the letters after it: \x01b would be one number.
        QTest::newRow("control characters")
            << QString::fromLatin1("a\x01"
                                   "b\x1F"
                                   "c\r")
            << QByteArray("<t xml:space=\"preserve\">a_x0001_b_x001F_c&#13;</t>");
        // Runs parted after the underscore: no run holds an escape for a reader to turn into
        // a character.
        QTest::newRow("a literal escape")
            << QStringLiteral("_x000D_") << QByteArray("<r><t>_</t></r><r><t>x000D_</t></r>");
        // The text is cut after each underscore that opens an escape, so the middle run holds the
        // end of the first and the opening underscore of the second. Small hexadecimal letters
        // count as well.
        QTest::newRow("escapes one after the other")
            << QStringLiteral("a _x000d__x0041_ b")
            << QByteArray("<r><t>a _</t></r><r><t>x000d__</t></r><r><t>x0041_ b</t></r>");
        QTest::newRow("blanks kept in each run")
            << QStringLiteral(" _x0041_ ")
            << QByteArray("<r><t xml:space=\"preserve\"> _</t></r>"
                          "<r><t xml:space=\"preserve\">x0041_ </t></r>");
        QTest::newRow("no escape: not hexadecimal, too short")
            << QStringLiteral("_x00G0_ _x000_") << QByteArray("<t>_x00G0_ _x000_</t>");
        QTest::newRow("outside the basic plane")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("<t>\xF0\x9F\x98\x80</t>");
        // A lone surrogate has no UTF-8 form, so U+FFFD, the bytes EF BF BD, takes its place and
        // the file stays readable.
        QTest::newRow("half a surrogate pair")
            << QString(QChar(0xD800)) + QStringLiteral("x") << QByteArray("<t>\xEF\xBF\xBDx</t>");
    }

    void inlineText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, markup);
        std::string out = "before";
        xlsx::appendInlineText(out, text);
        QCOMPARE(QByteArray::fromStdString(out), "before" + markup);
    }
};

QTEST_GUILESS_MAIN(TestXlsxText)
#include "tst_xlsx_text.moc"
