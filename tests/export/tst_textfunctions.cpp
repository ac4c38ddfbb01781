/*
 * Checks the text helpers that fill, quote and flatten values for the text formats. The tests are
 * table-driven: a _data method lists inputs with their expected results and the method of the same
 * name runs once for each row. Helpers that append are given a string that already holds
 * something, so a helper that overwrites it, or measures it along with the new text, fails.
 * Padding and quoting exist both as functions returning a string and as appending ones, and the
 * two must agree.
 */
#include "export/core/TextFunctions.h"

#include <QTest>

using namespace norvix::exporting;

class TestTextFunctions : public QObject {
    Q_OBJECT

private slots:
    void padding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("center");

        // When the blanks cannot be shared equally, centring puts the extra one on the left: 5 - 2
        // = 3 blanks become two before and one after.
        QTest::newRow("shorter") << "ab" << 5 << "ab   "
                                 << "   ab"
                                 << "  ab ";
        QTest::newRow("four in five") << "abcd" << 5 << "abcd "
                                      << " abcd"
                                      << " abcd";
        // Three blanks again, with a single letter: two go before it and one after.
        QTest::newRow("one in four") << "a" << 4 << "a   "
                                     << "   a"
                                     << " a  ";
        // Four blanks share evenly, two on either side, although both the text and the width are
        // odd.
        QTest::newRow("odd in odd") << "abc" << 7 << "abc    "
                                    << "    abc"
                                    << "  abc  ";
        QTest::newRow("exact") << "abc" << 3 << "abc"
                               << "abc"
                               << "abc";
        // A text is not cut to fit. Its column then has to be widened by the caller, or the
        // columns after it shift.
        QTest::newRow("longer stays whole") << "Data nasterii" << 10 << "Data nasterii"
                                            << "Data nasterii"
                                            << "Data nasterii";
        QTest::newRow("width zero") << "x" << 0 << "x"
                                    << "x"
                                    << "x";
        // The width may come out of a subtraction, so zero and negative values have to be accepted
        // and leave the text as it is.
        QTest::newRow("negative width") << "x" << -3 << "x"
                                        << "x"
                                        << "x";
        QTest::newRow("empty") << "" << 3 << "   "
                               << "   "
                               << "   ";
        // The width counts characters, not bytes: the name has 10 characters and gets two blanks,
        // while its UTF-8 form already takes 12 bytes and would get none.
        QTest::newRow("romanian letters")
            << QStringLiteral("ŞTEFĂNESCU") << 12 << QStringLiteral("ŞTEFĂNESCU  ")
            << QStringLiteral("  ŞTEFĂNESCU") << QStringLiteral(" ŞTEFĂNESCU ");
    }

    void padding() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, right);
        QFETCH(QString, left);
        QFETCH(QString, center);
        QCOMPARE(PadRight(text, width), right);
        QCOMPARE(PadLeft(text, width), left);
        QCOMPARE(PadCenter(text, width), center);
        // Appended to a row, after what it holds already.
        const QString before = QStringLiteral("x ");
        // The first element spells out std::pair so that the list's type can be deduced; the other
        // two are converted to it. This works because the three functions have the same signature.
        for (const auto& [append, expected] : {std::pair{&AppendPadRight, right},
                                               {&AppendPadLeft, left},
                                               {&AppendPadCenter, center}}) {
            // A fresh row for each function, since append changes it. The width applies to the
            // text alone, not to the row with its two leading characters.
            QString row = before;
            append(row, text, width);
            QCOMPARE(row, before + expected);
        }
    }

    void repeatChar_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three") << 3 << "---";
        QTest::newRow("zero") << 0 << "";
        // A negative count gives an empty text, the same as zero.
        QTest::newRow("negative") << -2 << "";
    }

    void repeatChar() {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(RepeatChar(u'-', count), expected);
    }

    void quoteText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "Tatal" << false << "Tatal";
        QTest::newRow("plain, always") << "Tatal" << true << "\"Tatal\"";
        // A blank anywhere is enough for quotes here, unlike in delimitedField, where a blank
        // inside the text is left bare.
        QTest::newRow("space") << "Data nasterii" << false << "\"Data nasterii\"";
        QTest::newRow("comma") << "a,b" << false << "\"a,b\"";
        // Doubled quotes outside quotes would come back doubled.
        QTest::newRow("quote inside a word: doubled and enclosed")
            << "IO\"N" << false << "\"IO\"\"N\"";
        QTest::newRow("quote and space") << "zis \"Gica\"" << false << "\"zis \"\"Gica\"\"\"";
        QTest::newRow("line feed") << "rand\ndoi" << false << "\"rand\ndoi\"";
        QTest::newRow("carriage return") << "rand\r\ndoi" << false << "\"rand\r\ndoi\"";
        // The tab does not separate fields in this format, so it needs no quotes.
        QTest::newRow("tab is not quoted") << "a\tb" << false << "a\tb";
        QTest::newRow("empty") << "" << false << "";
        // With always set, even an empty text gets its pair of quotes; without it, nothing is
        // written.
        QTest::newRow("empty, always") << "" << true << "\"\"";
        // Both inner quotes are doubled and one pair encloses the whole, so three characters
        // become seven.
        QTest::newRow("only a quoted word") << "\"x\"" << false << "\"\"\"x\"\"\"";
    }

    void quoteText() {
        QFETCH(QString, text);
        QFETCH(bool, always);
        QFETCH(QString, expected);
        QCOMPARE(QuoteText(text, always), expected);
        QString row = QStringLiteral("a,");
        AppendQuoteText(row, text, always);
        QCOMPARE(row, QStringLiteral("a,") + expected);
    }

    // A tab-separated field as spreadsheets write and read it.
    void delimitedField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "POPESCU ION"
                               << "POPESCU ION";
        QTest::newRow("empty") << ""
                               << "";
        // The quotes belong to the value, so they are doubled and enclosed; written bare, a reader
        // would take them for the enclosing pair and drop them.
        QTest::newRow("only a quoted word") << "\"x\""
                                            << "\"\"\"x\"\"\"";
        QTest::newRow("quote inside a word") << "IO\"N"
                                             << "\"IO\"\"N\"";
        // The tab is the separator passed in by the test, so a value that holds one must be
        // enclosed or it would split into two fields.
        QTest::newRow("tab") << "a\tb"
                             << "\"a\tb\"";
        QTest::newRow("line break") << "rand\r\ndoi"
                                    << "\"rand\r\ndoi\"";
        // Blanks at either end call for quotes, blanks inside do not: POPESCU ION above stays
        // bare.
        QTest::newRow("blank at the start") << " a"
                                            << "\" a\"";
        QTest::newRow("blank at the end") << "a "
                                          << "\"a \"";
        QTest::newRow("comma stays bare") << "a, b"
                                          << "a, b";
    }
    void delimitedField() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString row = QStringLiteral("1\t");
        // The separator between fields is the caller's task; the function gets it to know which
        // character calls for quotes.
        AppendDelimitedField(row, text, u'\t');
        QCOMPARE(row, QStringLiteral("1\t") + expected);
    }

    void onOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // CR LF has to be taken as a pair, otherwise one line break would leave two blanks.
        QTest::newRow("CR LF is one blank") << "rand unu\r\nrand doi"
                                            << "rand unu rand doi";
        QTest::newRow("lone breaks") << "a\nb\rc"
                                     << "a b c";
        // Breaks are replaced one by one and not merged, so an empty line between two texts shows
        // as a second blank.
        QTest::newRow("two breaks, two blanks") << "a\r\n\r\nb"
                                                << "a  b";
        QTest::newRow("tab kept") << "a\tb"
                                  << "a\tb";
    }
    void onOneLine() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString out = QStringLiteral(">");
        AppendOnOneLine(out, text);
        QCOMPARE(out, QStringLiteral(">") + expected);
        // HasLineBreak must be true for a lone CR or a lone LF as well as for the pair, and false
        // for the row that holds just a tab.
        QCOMPARE(HasLineBreak(text), text.contains(u'\n') || text.contains(u'\r'));
    }
};

QTEST_GUILESS_MAIN(TestTextFunctions)
#include "tst_textfunctions.moc"
