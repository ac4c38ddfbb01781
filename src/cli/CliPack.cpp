#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runPack(const QStringList&, Streams io) {
    io.err << "norvix-cli pack: not available yet" << Qt::endl;
    return 2;
}
