#include "Commands.h"

// Not built yet: its issue brings it.
int norvix::cli::runPassword(const QStringList&, Streams io) {
    io.err << "norvix-cli password: not available yet" << Qt::endl;
    return 2;
}
