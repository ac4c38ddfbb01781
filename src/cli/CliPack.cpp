#include "Commands.h"

#include "store/DbfFile.h"
#include "store/StoreError.h"

using norvix::store::DbfFile;

int norvix::cli::runPack(const QStringList& args, Streams io) {
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usageError(io, QStringLiteral("pack TABLEFILE"));
    try {
        DbfFile table = DbfFile::open(args.first(), DbfFile::Access::Exclusive);
        table.pack();
    } catch (const norvix::store::TableHeldError& held) {
        // Another program has the table open: the pack waits for a moment when none has.
        io.err << "norvix-cli pack: " << held.message()
               << " Compactarea nu s-a facut acum; se poate face cand niciun alt program nu mai "
                  "are tabela deschisa."
               << Qt::endl;
        return 1;
    }
    return 0;
}
