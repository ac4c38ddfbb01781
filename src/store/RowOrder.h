#pragma once

#include "DbfFile.h"

#include <cstdint>
#include <span>
#include <vector>

// Orders of the rows that a query holds, `rows` records of `recordLength` bytes one after the
// other. Text follows Romanian collation, numbers their value, dates their time; blanks (nulls)
// come first. Equal values keep the order of the records.
namespace norvix::store::order {

// Each row's distinct value of a field, found by hashing the field's raw bytes.
struct Distinct {
    std::vector<std::uint32_t> idOfRow;
    std::vector<std::int32_t> firstRow; // by id
};

Distinct findDistinct(const char* records, int recordLength, std::int32_t rows,
                      const FieldDescriptor& field);

std::vector<std::int32_t> sortedRows(const char* records, int recordLength, std::int32_t rows,
                                     const FieldDescriptor& field);

// A field of `rows` records of `recordLength` bytes one after the other.
struct SortKey {
    const char* records;
    int recordLength;
    FieldDescriptor field;
};

// Ordered by the first key; rows equal in it by the second, and so on. Each later key is
// compared only among the rows that the keys before it left equal.
std::vector<std::int32_t> sortedRows(std::span<const SortKey> keys, std::int32_t rows);

// The first row holding each distinct value of the field, in the field's order.
std::vector<std::int32_t> distinctRows(const char* records, int recordLength, std::int32_t rows,
                                       const FieldDescriptor& field);

} // namespace norvix::store::order
