#include "Collation.h"

#include "platform/CodePage.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <vector>

namespace norvix::store::collation {

QLocale romanian() {
    return QLocale(QLocale::Romanian, QLocale::Romania);
}

// The collator is asked about short strings only, and its answers give the weights:
// - single characters in its order; two neighbours are apart at the first level when a
//   higher letter after the first does not lift it over the second followed by a lower one
//   ("a" + "Z" < "b" + " "), and at the second level when an accent after the first does not
//   lift it over the second followed by the plain letter ("a" + "á" < "á" + "a");
// - a character that the collator weighs as more than one letter (ß as "ss", ™ as "TM")
//   sorts after the first letter of its group followed by the lowest character, where a
//   single letter sorts before it, as a prefix does; such a character is not weighed here,
//   nor one that the collator joins with the character before it.
ByteWeights::ByteWeights() {
    QCollator collator(romanian());
    auto compare = [&](const QString& a, const QString& b) {
        return collator.compare(a, b);
    };

    struct Candidate {
        unsigned char byte;
        QString text;
    };
    std::vector<Candidate> candidates;
    for (int value = 0x20; value < 0x100; ++value) {
        const char byte = char(value);
        const QString text = platform::codepage::decode(QByteArrayView(&byte, 1));
        const QChar::Category category = text[0].category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_NotAssigned)
            continue;
        // Ignored by the collator altogether: no weight to give.
        if (compare(QStringLiteral("A") + text, QStringLiteral("A")) == 0)
            continue;
        candidates.push_back({static_cast<unsigned char>(value), text});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [&](const Candidate& a, const Candidate& b) { return compare(a.text, b.text) < 0; });
    if (candidates.empty())
        return;

    const QString higher = QStringLiteral("Z");
    const QString lower = QStringLiteral(" ");
    const QString accented = QStringLiteral("\u00E1");
    const QString plain = QStringLiteral("a");
    struct Weights {
        int primary = 1, secondary = 1, tertiary = 1;
        size_t groupStart = 0; // the first candidate of the same first-level weight
    };
    auto weigh = [&] {
        std::vector<Weights> weights(candidates.size());
        for (size_t i = 1; i < candidates.size(); ++i) {
            const QString& before = candidates[i - 1].text;
            const QString& current = candidates[i].text;
            Weights w = weights[i - 1];
            if (compare(before, current) == 0) {
                // the same weights
            } else if (compare(before + higher, current + lower) < 0) {
                w = {w.primary + 1, 1, 1, i};
            } else if (compare(before + accented, current + plain) < 0) {
                w = {w.primary, w.secondary + 1, 1, w.groupStart};
            } else {
                ++w.tertiary;
            }
            weights[i] = w;
        }
        return weights;
    };

    // Characters weighed as more than one letter are set aside first, so that they do not
    // stand between the letters whose weights are measured against each other.
    const std::vector<Weights> first = weigh();
    const QString lowest = candidates.front().text;
    std::vector<Candidate> single;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QString& groupFirst = candidates[first[i].groupStart].text;
        const QString& text = candidates[i].text;
        if (compare(text, groupFirst + lowest) >= 0 || compare(text, groupFirst + lower) >= 0)
            continue;
        // A character that joins the one before it into one letter (the middle dot after an
        // L) no longer sorts after that letter followed by the lowest character.
        const bool joins =
            first[i].groupStart != 0 &&
            std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& b) {
                return compare(b.text + text, b.text + lowest) <= 0;
            });
        if (!joins)
            single.push_back(candidates[i]);
    }
    candidates = std::move(single);
    if (candidates.empty())
        return;

    const std::vector<Weights> weights = weigh();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Weights& w = weights[i];
        if (w.primary > 255 || w.secondary > 255 || w.tertiary > 255)
            break; // more weights than a byte holds: the rest is left to the collator
        const unsigned char byte = candidates[i].byte;
        primary_[byte] = std::uint8_t(w.primary);
        secondary_[byte] = std::uint8_t(w.secondary);
        tertiary_[byte] = std::uint8_t(w.tertiary);
    }
}

bool ByteWeights::appendKey(QByteArrayView bytes, std::string& key) const {
    const size_t n = size_t(bytes.size());
    const size_t base = key.size();
    key.resize(base + 3 * n + 2);
    char* primary = key.data() + base;
    char* secondary = primary + n + 1;
    char* tertiary = secondary + n + 1;
    for (size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[qsizetype(i)]);
        if (!primary_[byte])
            return false;
        primary[i] = char(primary_[byte]);
        secondary[i] = char(secondary_[byte]);
        tertiary[i] = char(tertiary_[byte]);
    }
    primary[n] = 0;
    secondary[n] = 0;
    return true;
}

const ByteWeights& byteWeights() {
    static const ByteWeights weights;
    return weights;
}

} // namespace norvix::store::collation
