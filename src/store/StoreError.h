#pragma once

#include "platform/ClerkError.h"

namespace norvix::store {

// Every failure of the data engine: a message for the clerk that names the file and, for a
// statement, what is wrong and where.
class StoreError : public platform::ClerkError {
public:
    using ClerkError::ClerkError;
};

// A table that another program holds (writing it, packing it, or open at all when this one must
// have it alone): the one failure that may pass by itself.
class TableHeldError : public StoreError {
public:
    using StoreError::StoreError;
};

// A table that changed since a reader read it: what the reader holds is of a state that is no
// longer there, and it opens the table again.
class TableChangedError : public StoreError {
public:
    using StoreError::StoreError;
};

// A change that is in the table, committed, whose last step the disk did not confirm (the sync of
// the folder after the journal went, or after a pack's new file took the table's name): not a
// failure, since running the statement again would make the change twice, but a warning that a
// power cut now might still lose it.
class UnconfirmedWriteError : public StoreError {
public:
    using StoreError::StoreError;
};

} // namespace norvix::store
