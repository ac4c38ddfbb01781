#include "Commands.h"

#include "store/DbfFile.h"

using norvix::store::DbfFile;

int norvix::cli::runPack(const QStringList& args, Streams io) {
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usageError(io, QStringLiteral("pack TABLEFILE"));
    DbfFile table = DbfFile::open(args.first(), DbfFile::Access::Exclusive);
    table.pack();
    return 0;
}
