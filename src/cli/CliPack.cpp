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
        return 0;
    } catch (const norvix::store::StoreError& error) {
        io.err << error.message() << '\n';
    } catch (const std::exception& error) {
        io.err << QString::fromUtf8(error.what()) << '\n';
    }
    io.err.flush();
    return 1;
}
