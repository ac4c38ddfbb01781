#include "RowOrder.h"

#include "Collation.h"
#include "FieldCodec.h"
#include "Predicate.h"
#include "platform/CodePage.h"
#include "platform/Parallel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace norvix::store::order {

namespace {

// The costly comparison of values is made once per distinct value, not once per row.
// `count` rows are looked at, the i-th being rowAt(i); idOfRow is indexed by i.
template <typename RowAt>
Distinct findDistinctBytes(const char* records, int recordLength, size_t count, int offset,
                           int length, const RowAt& rowAt) {
    Distinct d;
    d.idOfRow.resize(count);
    size_t capacity = 16;
    while (capacity < count * 2)
        capacity <<= 1;
    const size_t mask = capacity - 1;
    std::vector<std::int32_t> slotId(capacity, -1);
    std::vector<std::uint32_t> slotHash(capacity);
    for (size_t i = 0; i < count; ++i) {
        const std::int32_t row = rowAt(i);
        const char* field = records + qsizetype(row) * recordLength + offset;
        const auto hash = std::uint32_t(qHash(QByteArrayView(field, length), 0x9e3779b9u));
        size_t slot = hash & mask;
        for (;;) {
            const std::int32_t id = slotId[slot];
            if (id < 0) {
                slotId[slot] = std::int32_t(d.firstRow.size());
                slotHash[slot] = hash;
                d.idOfRow[i] = std::uint32_t(d.firstRow.size());
                d.firstRow.push_back(row);
                break;
            }
            if (slotHash[slot] == hash &&
                std::memcmp(records + qsizetype(d.firstRow[size_t(id)]) * recordLength + offset,
                            field, size_t(length)) == 0) {
                d.idOfRow[i] = std::uint32_t(id);
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    return d;
}

// A stable counting sort of `items` by key(item), the keys below `keys`.
template <typename Key>
void countingSort(std::vector<std::int32_t>& items, size_t keys, const Key& key) {
    std::vector<std::int32_t> start(keys + 1, 0);
    for (std::int32_t item : items)
        ++start[key(item) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<std::int32_t> out(items.size());
    for (std::int32_t item : items)
        out[size_t(start[key(item)]++)] = item;
    items = std::move(out);
}

using parallel::inParallel;

// Sorts with `less` in chunks on several threads, then merges the chunks.
template <typename Less> void parallelSort(std::vector<std::int32_t>& items, const Less& less) {
    const size_t n = items.size();
    const size_t parts = parallel::partsFor(n, 20000);
    if (parts <= 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= parts; ++p)
        bounds.push_back(std::min(n, p * ((n + parts - 1) / parts)));
    parallel::forEachPart(parts, [&](size_t p) {
        std::sort(items.begin() + qsizetype(bounds[p]), items.begin() + qsizetype(bounds[p + 1]),
                  less);
    });
    // Neighbouring chunks merged in pairs, until one is left.
    while (bounds.size() > 2) {
        parallel::forEachPart((bounds.size() - 1) / 2, [&](size_t pair) {
            const size_t a = bounds[2 * pair], b = bounds[2 * pair + 1], c = bounds[2 * pair + 2];
            std::inplace_merge(items.begin() + qsizetype(a), items.begin() + qsizetype(b),
                               items.begin() + qsizetype(c), less);
        });
        std::vector<size_t> merged;
        for (size_t p = 0; p + 2 < bounds.size(); p += 2)
            merged.push_back(bounds[p]);
        if (bounds.size() % 2 == 0)
            merged.push_back(bounds[bounds.size() - 2]);
        merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
}

// The rank of each distinct value in the field's order; equal values share a rank.
std::vector<std::uint32_t> rankDistinct(const char* records, int recordLength, const Distinct& d,
                                        const FieldDescriptor& field) {
    const size_t n = d.firstRow.size();
    auto fieldOf = [&](size_t id) {
        return records + qsizetype(d.firstRow[id]) * recordLength + field.offset;
    };
    std::vector<std::int32_t> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = std::int32_t(i);
    std::vector<std::uint32_t> rank(n);
    auto assign = [&](const auto& same) {
        std::uint32_t r = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && !same(sorted[i - 1], sorted[i]))
                ++r;
            rank[size_t(sorted[i])] = r;
        }
    };

    if (field.type == FieldType::Numeric || field.type == FieldType::Float) {
        std::vector<double> value(n);
        for (size_t i = 0; i < n; ++i)
            if (!parseNumber(fieldOf(i), field.length, value[i]))
                value[i] = -std::numeric_limits<double>::infinity();
        parallelSort(sorted, [&](std::int32_t a, std::int32_t b) {
            return value[size_t(a)] < value[size_t(b)] ||
                   (value[size_t(a)] == value[size_t(b)] && a < b);
        });
        assign(
            [&](std::int32_t a, std::int32_t b) { return value[size_t(a)] == value[size_t(b)]; });
        return rank;
    }

    if (field.type == FieldType::Date) {
        // YYYYMMDD sorts as bytes, and a blank (null) date before every digit.
        parallelSort(sorted, [&](std::int32_t a, std::int32_t b) {
            return std::memcmp(fieldOf(size_t(a)), fieldOf(size_t(b)), size_t(field.length)) < 0;
        });
        assign([](std::int32_t, std::int32_t) { return false; });
        return rank;
    }

    // Text: one key per distinct value, made on several threads. The byte tables give it
    // where they weigh every byte of the value; the rest take the collator's own key, each
    // thread with a collator of its own.
    struct TextKey {
        std::string bytes;
        std::uint64_t head = 0; // the first eight bytes, as a number that orders as they do
        std::optional<QCollatorSortKey> collated;
    };
    const collation::ByteWeights& weights = collation::byteWeights();
    auto valueOf = [&](size_t id) {
        return fieldcodec::rawValue(field, records + qsizetype(d.firstRow[id]) * recordLength);
    };
    std::vector<TextKey> keys(n);
    inParallel(n, 4096, [&](size_t begin, size_t end) {
        std::optional<QCollator> collator;
        for (size_t i = begin; i < end; ++i) {
            const QByteArrayView value = valueOf(i);
            if (weights.appendKey(value, keys[i].bytes)) {
                for (size_t k = 0; k < 8; ++k)
                    keys[i].head = (keys[i].head << 8) |
                                   (k < keys[i].bytes.size() ? std::uint8_t(keys[i].bytes[k]) : 0);
                continue;
            }
            if (!collator)
                collator.emplace(collation::romanian());
            std::string().swap(keys[i].bytes);
            keys[i].collated.emplace(collator->sortKey(platform::codepage::decode(value)));
        }
    });
    auto compareKeys = [&](std::int32_t a, std::int32_t b) {
        const TextKey& x = keys[size_t(a)];
        const TextKey& y = keys[size_t(b)];
        if (!x.collated && !y.collated)
            return x.head != y.head ? (x.head < y.head ? -1 : 1) : x.bytes.compare(y.bytes);
        if (x.collated && y.collated)
            return x.collated->compare(*y.collated);
        // One key of each kind: the collator compares the texts themselves.
        thread_local QCollator collator(collation::romanian());
        return collator.compare(platform::codepage::decode(valueOf(size_t(a))),
                                platform::codepage::decode(valueOf(size_t(b))));
    };
    parallelSort(sorted, [&](std::int32_t a, std::int32_t b) {
        const int c = compareKeys(a, b);
        return c < 0 || (c == 0 && a < b);
    });
    assign([&](std::int32_t a, std::int32_t b) { return compareKeys(a, b) == 0; });
    return rank;
}

} // namespace

Distinct findDistinct(const char* records, int recordLength, std::int32_t rows,
                      const FieldDescriptor& field) {
    return findDistinctBytes(records, recordLength, size_t(rows), field.offset, field.length,
                             [](size_t i) { return std::int32_t(i); });
}

std::vector<std::int32_t> sortedRows(const char* records, int recordLength, std::int32_t rows,
                                     const FieldDescriptor& field) {
    const SortKey key{records, recordLength, field};
    return sortedRows(std::span(&key, 1), rows);
}

namespace {

// The rows that the keys so far leave equal to a neighbour: their positions in the order, in
// ascending order, and the number of their tie group, counted from 0 along the order.
struct Ties {
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> groups;
};

// Adds the positions whose (group, rank) equals a neighbour's; `groupAt` and `rankAt` give
// them for the i-th of `count` candidates, which come in the order's order.
template <typename GroupAt, typename RankAt, typename PositionAt>
Ties stillTied(size_t count, const GroupAt& groupAt, const RankAt& rankAt,
               const PositionAt& positionAt) {
    Ties ties;
    const auto same = [&](size_t a, size_t b) {
        return groupAt(a) == groupAt(b) && rankAt(a) == rankAt(b);
    };
    std::uint32_t group = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!(i + 1 < count && same(i, i + 1)) && !(i > 0 && same(i - 1, i)))
            continue;
        if (!ties.positions.empty() && !same(i - 1, i))
            ++group;
        ties.positions.push_back(std::uint32_t(positionAt(i)));
        ties.groups.push_back(group);
    }
    return ties;
}

// Puts the tied rows in the order `sorted` (indexes into `ties`, every group kept within its
// own stretch) and gives the ties that remain, keyOf(i) being the i-th tied row's key.
template <typename KeyOf>
Ties placeSorted(std::vector<std::int32_t>& out, const Ties& ties,
                 const std::vector<std::int32_t>& sorted, const KeyOf& keyOf) {
    const size_t m = sorted.size();
    std::vector<std::int32_t> rows(m);
    for (size_t j = 0; j < m; ++j)
        rows[j] = out[ties.positions[size_t(sorted[j])]];
    for (size_t j = 0; j < m; ++j)
        out[ties.positions[j]] = rows[j];
    return stillTied(
        m, [&](size_t j) { return ties.groups[size_t(sorted[j])]; },
        [&](size_t j) { return keyOf(sorted[j]); }, [&](size_t j) { return ties.positions[j]; });
}

// A number or a date needs no ranking across the table: each tie group, mostly a handful of
// rows, is sorted by the values themselves.
template <typename Value, typename ValueOf>
Ties sortGroupsByValue(std::vector<std::int32_t>& out, const Ties& ties, const ValueOf& valueOf) {
    const size_t m = ties.positions.size();
    std::vector<Value> value(m);
    for (size_t i = 0; i < m; ++i)
        value[i] = valueOf(out[ties.positions[i]]);
    std::vector<std::int32_t> sorted(m);
    for (size_t i = 0; i < m; ++i)
        sorted[i] = std::int32_t(i);
    for (size_t begin = 0; begin < m;) {
        size_t end = begin + 1;
        while (end < m && ties.groups[end] == ties.groups[begin])
            ++end;
        std::sort(sorted.begin() + qsizetype(begin), sorted.begin() + qsizetype(end),
                  [&](std::int32_t a, std::int32_t b) {
                      return value[size_t(a)] < value[size_t(b)] ||
                             (value[size_t(a)] == value[size_t(b)] && a < b);
                  });
        begin = end;
    }
    return placeSorted(out, ties, sorted, [&](std::int32_t i) { return value[size_t(i)]; });
}

// Orders each tie group's stretch of `out` by `key`, rows equal in it keeping their order.
Ties breakTies(std::vector<std::int32_t>& out, const Ties& ties, const SortKey& key) {
    const auto fieldOf = [&](std::int32_t row) {
        return key.records + qsizetype(row) * key.recordLength + key.field.offset;
    };
    if (key.field.type == FieldType::Numeric || key.field.type == FieldType::Float)
        return sortGroupsByValue<double>(out, ties, [&](std::int32_t row) {
            double value = 0;
            // As rankDistinct: what is no number comes first.
            return parseNumber(fieldOf(row), key.field.length, value)
                       ? value
                       : -std::numeric_limits<double>::infinity();
        });
    if (key.field.type == FieldType::Date && key.field.length <= 8)
        return sortGroupsByValue<std::uint64_t>(out, ties, [&](std::int32_t row) {
            // YYYYMMDD as a number that orders as its bytes do, a blank (null) first.
            std::uint64_t value = 0;
            const char* bytes = fieldOf(row);
            for (int k = 0; k < 8; ++k)
                value = (value << 8) | (k < key.field.length ? std::uint8_t(bytes[k]) : 0);
            return value;
        });

    const size_t m = ties.positions.size();
    const Distinct d =
        findDistinctBytes(key.records, key.recordLength, m, key.field.offset, key.field.length,
                          [&](size_t i) { return out[ties.positions[i]]; });
    const std::vector<std::uint32_t> rank =
        rankDistinct(key.records, key.recordLength, d, key.field);
    const auto rankOf = [&](std::int32_t i) {
        return rank[d.idOfRow[size_t(i)]];
    };
    std::vector<std::int32_t> sorted(m);
    for (size_t i = 0; i < m; ++i)
        sorted[i] = std::int32_t(i);
    // By rank, then by group: every group stays in its own stretch of the order.
    countingSort(sorted, d.firstRow.size(), rankOf);
    countingSort(sorted, size_t(ties.groups.back()) + 1,
                 [&](std::int32_t i) { return ties.groups[size_t(i)]; });
    return placeSorted(out, ties, sorted, rankOf);
}

} // namespace

std::vector<std::int32_t> sortedRows(std::span<const SortKey> keys, std::int32_t rows) {
    if (keys.empty() || rows <= 0) {
        std::vector<std::int32_t> out(size_t(std::max(rows, 0)));
        for (std::int32_t row = 0; row < rows; ++row)
            out[size_t(row)] = row;
        return out;
    }
    const SortKey& first = keys.front();
    const Distinct d = findDistinct(first.records, first.recordLength, rows, first.field);
    const std::vector<std::uint32_t> rank =
        rankDistinct(first.records, first.recordLength, d, first.field);
    const auto rankOf = [&](std::int32_t row) {
        return rank[d.idOfRow[size_t(row)]];
    };
    // A counting sort by rank: linear, and stable, so that equal values keep file order.
    std::vector<std::int32_t> out(static_cast<size_t>(rows));
    for (std::int32_t row = 0; row < rows; ++row)
        out[size_t(row)] = row;
    countingSort(out, d.firstRow.size(), rankOf);
    if (keys.size() == 1)
        return out;

    Ties ties = stillTied(
        out.size(), [](size_t) { return 0; }, [&](size_t i) { return rankOf(out[i]); },
        [](size_t i) { return i; });
    for (const SortKey& key : keys.subspan(1)) {
        if (ties.positions.empty())
            break;
        ties = breakTies(out, ties, key);
    }
    return out;
}

std::vector<std::int32_t> distinctRows(const char* records, int recordLength, std::int32_t rows,
                                       const FieldDescriptor& field) {
    const Distinct d = findDistinct(records, recordLength, rows, field);
    const std::vector<std::uint32_t> rank = rankDistinct(records, recordLength, d, field);
    std::vector<std::int32_t> ids(d.firstRow.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = std::int32_t(i);
    std::stable_sort(ids.begin(), ids.end(), [&](std::int32_t a, std::int32_t b) {
        return rank[size_t(a)] < rank[size_t(b)];
    });
    std::vector<std::int32_t> out(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        out[i] = d.firstRow[size_t(ids[i])];
    return out;
}

} // namespace norvix::store::order
