#pragma once

#include <QString>

namespace norvix::store {

// Clears the production-index flag (header byte 28) of the dBase file `tableFile` and deletes
// its index file: the same name with the extension ".mdx", in any letter case, as Windows would
// find it. A table that cannot be opened for reading and writing is skipped silently; a file too
// short to hold byte 28 is left as it is rather than lengthened. A failed write throws
// StoreError naming the file. Callers in windows let pending events run afterwards.
void dropProductionIndex(const QString& tableFile);

// Deletes the index file of `tableFile` only, as dropProductionIndex does; a file that cannot be
// deleted is left. For a writer that clears the flag in the header it holds open.
void deleteProductionIndexFile(const QString& tableFile);

} // namespace norvix::store
