#pragma once

#include "DbfFile.h"
#include "SqlParser.h"
#include "StatementExecutor.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A SELECT * run once over its table, for a caller that takes every row in one go and never
// filters them again (the command line). The filter is applied while the table is read, on
// several threads, so that the sort sees only the rows that pass, and a count sorts nothing.
// The register keeps its Query, whose filter changes at every keystroke. Errors are those of
// Query::open followed by Query::setFilterText, worded the same.
namespace norvix::store::scan {

struct Rows {
    QList<FieldDescriptor> fields;
    int recordLength = 0;
    std::unique_ptr<char[]> records; // the rows that pass, in file order
    std::vector<std::int32_t> order; // their indexes in the statement's order
};

// `select` is a SELECT * (not DISTINCT); `filter` a filter text as Query takes it.
std::int64_t count(const sql::Statement& select, const statement::Parameters& parameters,
                   const std::optional<QString>& filter);

Rows rows(const sql::Statement& select, const statement::Parameters& parameters,
          const std::optional<QString>& filter);

} // namespace norvix::store::scan
