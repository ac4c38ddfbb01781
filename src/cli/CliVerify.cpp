#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runVerify(const QStringList&, Streams io) {
    io.err << "norvix-cli verify: not available yet" << Qt::endl;
    return 2;
}
