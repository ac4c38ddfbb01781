#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runCnp(const QStringList&, Streams io) {
    io.err << "norvix-cli cnp: not available yet" << Qt::endl;
    return 2;
}
