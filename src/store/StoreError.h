#pragma once

#include "platform/ClerkError.h"

namespace norvix::store {

// Every failure of the data engine: a message for the clerk that names the file and, for a
// statement, what is wrong and where.
class StoreError : public platform::ClerkError {
public:
    using ClerkError::ClerkError;
};

// A table that another program holds (open exclusively, or open at all when this one must write
// it): the one failure that may pass by itself.
class TableHeldError : public StoreError {
public:
    using StoreError::StoreError;
};

} // namespace norvix::store
