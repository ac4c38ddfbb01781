#pragma once

#include "store/DbfFile.h"

// The person table's columns as an open table file lays them out, found by name once, so that
// a pass over the records reads each field straight from its bytes.
namespace norvix::registering {

struct PersonFields {
    // Throws StoreError naming the table and the first column it lacks.
    explicit PersonFields(const store::DbfFile& table);

    store::FieldDescriptor idom, numep, localit, cnp, sex, datan, decedat, datad;
};

} // namespace norvix::registering
