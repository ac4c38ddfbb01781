#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runBackup(const QStringList&, Streams io) {
    io.err << "norvix-cli backup: not available yet" << Qt::endl;
    return 2;
}
