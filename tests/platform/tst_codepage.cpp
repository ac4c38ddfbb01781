/*
 * Checks the conversion between QString and the single-byte code page, in both directions. The
 * whole-text functions are held against fixed bytes and against the one-character functions, which
 * serve as the reference for the faster path over long runs.
 */
#include "platform/CodePage.h"

#include <QTest>

using namespace norvix;

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void romanianLettersRoundTrip() {
        const QString text = QStringLiteral("ĂÂÎŞŢăâîşţ ÉÖ€„”");
        const QByteArray bytes = platform::codepage::encode(text);
        // One byte per character: Ş becomes AA and Ţ becomes DE, and the space stays as it is.
        QCOMPARE(bytes,
                 QByteArray("\xC3\xC2\xCE\xAA\xDE\xE3\xE2\xEE\xBA\xFE \xC9\xD6\x80\x84\x94"));
        QCOMPARE(platform::codepage::decode(bytes), text);
    }

    void everyByteDecodesAndEncodesBack() {
        // Byte 0 is left out because encodeChar() uses 0 to say that a character has no byte.
        for (int byte = 1; byte < 256; ++byte) {
            const char original = static_cast<char>(byte);
            const QString decoded = platform::codepage::decode(QByteArrayView(&original, 1));
            QCOMPARE(decoded.size(), 1);
            QCOMPARE(platform::codepage::encodeChar(decoded[0]), original);
        }
    }

    // Long runs of ASCII are converted many characters at a time: a letter of the upper half,
    // a NUL or a character the code page lacks converts the same at every place in the text.
    void everyPlaceConvertsAlike() {
        // QStringLiteral takes its length from the literal, so the NUL in the middle does not end
        // the list.
        const QString letters = QStringLiteral("Ş\u0000ț€\u4E00\uFF80\u8000ăz");
        for (const QChar odd : letters) {
            for (int length = 1; length <= 40; ++length) {
                // Every place in every length from 1 to 40 makes 820 texts per letter, so the odd
                // one falls at the start, inside and in the tail of a run.
                for (int at = 0; at < length; ++at) {
                    QString text;
                    for (int i = 0; i < length; ++i)
                        text += QChar(u'A' + i % 26);
                    text[at] = odd;
                    QByteArray expected;
                    for (const QChar c : text) {
                        const char byte = platform::codepage::encodeChar(c);
                        // A 0 means not encodable, and encode() writes '?' there; the NUL
                        // character is treated so too.
                        expected += byte != 0 ? byte : '?';
                    }
                    QCOMPARE(platform::codepage::encode(text), expected);
                    QString decoded;
                    for (const char byte : expected)
                        decoded += platform::codepage::decode(QByteArrayView(&byte, 1));
                    QCOMPARE(platform::codepage::decode(expected), decoded);
                }
            }
        }
    }

    void commaBelowBecomesCedilla() {
        // The comma-below letters share the bytes of their cedilla forms, so decoding cannot tell
        // which was typed.
        QCOMPARE(platform::codepage::encode(u"ȘșȚț"), QByteArray("\xAA\xBA\xDE\xFE"));
    }

    void unencodableIsFound() {
        QCOMPARE(platform::codepage::firstUnencodable(u"ABC"), -1);
        QCOMPARE(platform::codepage::firstUnencodable(u"AB\u4E2D"), 2);
        QCOMPARE(platform::codepage::firstUnencodable(u"Ł\u0141\u00F1"),
                 2); // ñ is not in the code page
        QVERIFY(!platform::codepage::canEncode(QChar(0)));
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
