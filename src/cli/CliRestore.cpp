#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runRestore(const QStringList&, Streams io) {
    io.err << "norvix-cli restore: not available yet" << Qt::endl;
    return 2;
}
