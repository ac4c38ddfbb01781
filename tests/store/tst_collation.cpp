/*
 * Holds the order given by the byte weight tables against QCollator under the Romanian settings,
 * which serves as the reference. Texts are kept as code page bytes: appendKey turns them into keys
 * that compare as plain bytes, and they are decoded again only for the collator. The tests widen
 * step by step, from which characters have a weight, through every pair of them and generated
 * strings, to whole records sorted by sortedRows. That last test mixes in characters without a
 * weight, which the key tests have to keep out.
 */
#include "platform/CodePage.h"
#include "store/Collation.h"
#include "store/RowOrder.h"

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using norvix::store::collation::byteWeights;

namespace {

// One text under test, with the key that stands for it in the sort.
struct Sample {
    QByteArray bytes;
    std::string key;
};

// Both comparisons promise only a sign, not a magnitude, so they are reduced to -1, 0 or 1 before
// they are held against each other.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// The hex bytes tell apart texts that print alike, such as those with trailing spaces.
QString shown(const QByteArray& bytes) {
    return QStringLiteral("\"%1\" (%2)")
        .arg(norvix::platform::codepage::decode(bytes), QString::fromLatin1(bytes.toHex(' ')));
}

// Sorts the samples by their table keys and holds every neighbour against the collator: the
// two orders agree on the whole set exactly when they agree on every neighbour, ties included.
void agreeWithCollator(const QList<QByteArray>& texts) {
    std::vector<Sample> samples;
    samples.reserve(size_t(texts.size()));
    for (const QByteArray& bytes : texts) {
        Sample sample{bytes, {}};
        // A failure here returns from this helper only, not from the test that called it, so the
        // callers make this call their last step.
        QVERIFY2(byteWeights().appendKey(bytes, sample.key), qPrintable(shown(bytes)));
        samples.push_back(std::move(sample));
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.key < b.key; });
    QCollator collator(norvix::store::collation::romanian());
    for (size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        const int expected = sign(collator.compare(norvix::platform::codepage::decode(a.bytes),
                                                   norvix::platform::codepage::decode(b.bytes)));
        // The samples are sorted by key, so this is -1 or 0. A 0 passes only where the collator
        // also finds the two texts equal.
        const int ours = sign(a.key.compare(b.key));
        if (expected != ours)
            QFAIL(qPrintable(QStringLiteral("%1 against %2: the collator gives %3, the tables %4")
                                 .arg(shown(a.bytes), shown(b.bytes))
                                 .arg(expected)
                                 .arg(ours)));
    }
}

QList<char> weighedBytes() {
    QList<char> bytes;
    // The counter is an int because an unsigned char would wrap at 255 and the loop would never
    // end.
    for (int value = 0; value < 256; ++value)
        if (byteWeights().weighs(static_cast<unsigned char>(value)))
            bytes.append(char(value));
    return bytes;
}

// A fixed sequence, the same on every machine.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The multiplication wraps at 64 bits by design. The low bits of such a sequence repeat
        // after short periods, so only the top 31 are handed out.
        return state >> 33;
    }
    // The bound must be above zero; below(24) gives 0 to 23.
    int below(int bound) { return int(next() % std::uint64_t(bound)); }
};

} // namespace

class TestCollation : public QObject {
    Q_OBJECT

private slots:
    // What the register's names are made of is weighed; what the collator expands, drops or
    // cannot order one character at a time is not.
    void weighedCharacters() {
        const QString weighed = QStringLiteral(
            "AĂÂBCDEFGHIÎJKLMNOPQRSŞTŢUVWXYZaăâbcdefghiîjklmnopqrsştţuvwxyz0123456789 -.,'()/"
            "ÁÄÇÉËÍÓÖÚÜÝŁŃŇŘŚŠŹŽáäçéëíóöúüýłńňřśšźž");
        for (QChar c : weighed)
            QVERIFY2(byteWeights().weighs(
                         static_cast<unsigned char>(norvix::platform::codepage::encodeChar(c))),
                     qPrintable(QString(c)));
        for (QChar c : QStringLiteral("\u00DF\u2122\u2026\u00AD\u00B7"))
            QVERIFY2(!byteWeights().weighs(
                         static_cast<unsigned char>(norvix::platform::codepage::encodeChar(c))),
                     qPrintable(QString(c)));
        for (int control = 0; control < 0x20; ++control)
            QVERIFY(!byteWeights().weighs(static_cast<unsigned char>(control)));
        std::string key;
        // A single character without a weight refuses the whole text, though all the others here
        // are weighed.
        QVERIFY(!byteWeights().appendKey(norvix::platform::codepage::encode(u"STRAßE"), key));
    }

    // Every character weighed and every pair of them, in both orders.
    void everyPairOfCharacters() {
        const QList<char> bytes = weighedBytes();
        // Keeps the test from passing on nearly empty tables. With n bytes there are n + n * n
        // texts, so 151 bytes give 22952.
        QVERIFY(bytes.size() > 150);
        QList<QByteArray> texts;
        for (char a : bytes) {
            texts.append(QByteArray(1, a));
            for (char b : bytes)
                texts.append(QByteArray(1, a) + b);
        }
        agreeWithCollator(texts);
    }

    // Names as the register holds them, and strings of letters that differ only by accent
    // and case, where the second and third levels decide.
    void generatedNames_data() {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<int>("longest");
        // The space stands four times among the 34 characters, so it is drawn more often and the
        // strings break into words.
        QTest::newRow("names") << QStringLiteral("AĂÂBCDEFGHIÎJKLMNOPRSŞTŢUVZ    -.'") << 24;
        QTest::newRow("accents and case")
            << QStringLiteral("aAáÁäÄăĂâÂeEéÉëËěĚsSşŞšŠśŚtTţŢťŤ ") << 6;
        // An empty alphabet stands for every weighed byte; the test fills it in.
        QTest::newRow("the whole code page") << QString() << 10;
    }

    void generatedNames() {
        QFETCH(QString, alphabet);
        QFETCH(int, longest);
        QByteArray letters = norvix::platform::codepage::encode(alphabet);
        if (letters.isEmpty())
            for (char b : weighedBytes())
                letters.append(b);
        // The length goes into the seed, so each data row draws its own sequence and repeats it on
        // every run.
        Random random{0x636F6C6C61746531ULL + std::uint64_t(longest)};
        QList<QByteArray> texts;
        for (int i = 0; i < 60000; ++i) {
            QByteArray text;
            // Lengths run from 1 to longest, so no empty text is generated.
            const int length = 1 + random.below(longest);
            for (int k = 0; k < length; ++k)
                text.append(letters[random.below(int(letters.size()))]);
            texts.append(text);
        }
        agreeWithCollator(texts);
    }

    // A column of names, some of them with characters the tables leave to the collator, sorts
    // as the collator sorts, equal names in the order of the records.
    void mixedKeysSortAsTheCollator() {
        // "STRAßE" stands at 0 and again at 19, which puts the order of equal names to the test.
        const QStringList names{
            u"STRAßE"_qs, u"STRASSE"_qs, u"STRASE"_qs, u"STRAŞE"_qs, u"COL·LA"_qs, u"COLLA"_qs,
            u"COLA"_qs,   u"ŢARĂ"_qs,    u"TARA"_qs,   u"TÂRA"_qs,   u"MARCA™"_qs, u"MARCATM"_qs,
            u"MARCA"_qs,  u"A…"_qs,      u"A..."_qs,   u"A."_qs,     u"ab"_qs,     u"AB"_qs,
            u"ÁB"_qs,     u"STRAßE"_qs,  u""_qs,       u"Ştefan"_qs, u"ŞTEFAN"_qs, u"ZOE"_qs};
        constexpr int length = 12;
        norvix::store::FieldDescriptor field;
        field.length = length;
        // Byte 0 of each record lies before the field, so a record takes 13 bytes and record k
        // starts at 13 * k.
        field.offset = 1;
        QByteArray records;
        for (const QString& name : names) {
            QByteArray record(1 + length, ' ');
            const QByteArray bytes = norvix::platform::codepage::encode(name);
            QVERIFY2(norvix::platform::codepage::decode(bytes) == name, qPrintable(name));
            // Replaces as many bytes as it puts in, so the record keeps its length and its padding
            // of spaces. A name over 12 bytes would lengthen it and shift every record after it.
            record.replace(1, bytes.size(), bytes);
            records += record;
        }
        const std::vector<std::int32_t> sorted = norvix::store::order::sortedRows(
            records.constData(), 1 + length, std::int32_t(names.size()), field);

        QCollator collator(norvix::store::collation::romanian());
        std::vector<std::int32_t> expected(size_t(names.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = std::int32_t(i);
        // The stable sort leaves equal names in ascending record number, the order expected of
        // sortedRows.
        std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
            return collator.compare(names[a], names[b]) < 0;
        });
        QStringList ours, theirs;
        for (size_t i = 0; i < expected.size(); ++i) {
            // The record number goes in front because two swapped equal names would otherwise look
            // the same: "0:STRAßE" and "19:STRAßE" differ.
            ours << QStringLiteral("%1:%2").arg(sorted[i]).arg(names[sorted[i]]);
            theirs << QStringLiteral("%1:%2").arg(expected[i]).arg(names[expected[i]]);
        }
        QCOMPARE(ours, theirs);
    }
};

QTEST_GUILESS_MAIN(TestCollation)
#include "tst_collation.moc"
