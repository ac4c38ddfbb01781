#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runSql(const QStringList&, Streams io) {
    io.err << "norvix-cli sql: not available yet" << Qt::endl;
    return 2;
}
