#include "SelectScan.h"

#include "Predicate.h"
#include "RowOrder.h"
#include "StoreError.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>

namespace norvix::store::scan {

namespace {

struct Pass {
    DbfFile file;
    Predicate where;
    Predicate filter;
};

Pass prepare(const sql::Statement& select, const statement::Parameters& parameters,
             const std::optional<QString>& filter) {
    if (select.distinct)
        throw std::logic_error("a DISTINCT is opened by Query, not scanned");
    Pass pass{
        DbfFile::open(statement::existingTable(select.table), DbfFile::Access::Shared), {}, {}};
    statement::checkSelect(select, pass.file.fields());
    pass.where = statement::wherePredicate(select, pass.file.fields(), parameters);
    if (filter)
        pass.filter =
            compileFilter(parseFilter(*filter, select.table), pass.file.fields(), select.table);
    return pass;
}

// The records of each part but the last.
std::uint32_t stretchOf(std::uint32_t records, size_t parts) {
    return std::uint32_t((std::uint64_t(records) + parts - 1) / parts);
}

// Divides the records between a few threads, each reading a stretch of the file of its own in
// large blocks; `visit(part, record)` sees the live records of that stretch that pass both
// predicates, in file order. A failure of any part is thrown once all have stopped. Runs within
// the caller's ReadPass, so that every thread reads the one state of the table that the count
// belongs to.
void forEachPassing(const Pass& pass, size_t parts,
                    const std::function<void(size_t part, const char* record)>& visit) {
    const std::uint32_t total = pass.file.recordCount();
    const int length = pass.file.recordLength();
    const std::uint32_t step = stretchOf(total, parts);
    parallel::forEachPart(parts, [&](size_t part) {
        const std::uint32_t begin =
            std::uint32_t(std::min<std::uint64_t>(total, std::uint64_t(step) * part));
        const std::uint32_t end =
            std::uint32_t(std::min<std::uint64_t>(total, std::uint64_t(begin) + step));
        const std::uint32_t perBlock = std::uint32_t(std::max(1, (1 << 20) / length));
        std::vector<char> block(size_t(perBlock) * size_t(length));
        for (std::uint32_t first = begin; first < end;) {
            // A file shortened under the pass ends the pass where it now ends.
            const std::uint32_t want = std::min(perBlock, end - first);
            const std::uint32_t n = pass.file.readRecords(first, want, block.data());
            for (std::uint32_t i = 0; i < n; ++i) {
                const char* record = block.data() + size_t(i) * size_t(length);
                if (record[0] == '*' || (!pass.where.isEmpty() && !pass.where.matches(record)) ||
                    (!pass.filter.isEmpty() && !pass.filter.matches(record)))
                    continue;
                visit(part, record);
            }
            if (n < want)
                break;
            first += n;
        }
    });
}

size_t partsFor(std::uint32_t records) {
    return parallel::partsFor(records, 16384);
}

} // namespace

std::int64_t count(const sql::Statement& select, const statement::Parameters& parameters,
                   const std::optional<QString>& filter) {
    const Pass pass = prepare(select, parameters, filter);
    const DbfFile::ReadPass reading(pass.file);
    const size_t parts = partsFor(pass.file.recordCount());
    std::vector<std::int64_t> counts(parts, 0);
    forEachPassing(pass, parts, [&](size_t part, const char*) { ++counts[part]; });
    std::int64_t total = 0;
    for (std::int64_t n : counts)
        total += n;
    return total;
}

Rows rows(const sql::Statement& select, const statement::Parameters& parameters,
          const std::optional<QString>& filter) {
    const Pass pass = prepare(select, parameters, filter);
    const DbfFile::ReadPass reading(pass.file);
    Rows result;
    result.fields = pass.file.fields();
    result.recordLength = pass.file.recordLength();
    const size_t length = size_t(result.recordLength);
    const std::uint32_t total = pass.file.recordCount();
    const size_t parts = partsFor(total);
    // Room for every record, left untouched where none is kept: each part writes its rows at
    // the place its stretch of the file starts, and the parts are moved together afterwards.
    result.records.reset(new char[std::max<size_t>(1, size_t(total) * length)]);
    const std::uint32_t step = stretchOf(total, parts);
    std::vector<size_t> kept(parts, 0);
    forEachPassing(pass, parts, [&](size_t part, const char* record) {
        char* to = result.records.get() + (size_t(step) * part + kept[part]) * length;
        std::memcpy(to, record, length);
        ++kept[part];
    });
    size_t rows = 0;
    for (size_t part = 0; part < parts; ++part) {
        if (rows != size_t(step) * part)
            std::memmove(result.records.get() + rows * length,
                         result.records.get() + size_t(step) * part * length, kept[part] * length);
        rows += kept[part];
    }
    if (select.orderBy.isEmpty()) {
        result.order.resize(rows);
        for (size_t i = 0; i < rows; ++i)
            result.order[i] = std::int32_t(i);
    } else {
        std::vector<order::SortKey> keys;
        for (const QString& name : select.orderBy)
            keys.push_back({result.records.get(), result.recordLength,
                            statement::field(result.fields, name, select.table, {})});
        result.order = order::sortedRows(keys, std::int32_t(rows));
    }
    return result;
}

} // namespace norvix::store::scan
