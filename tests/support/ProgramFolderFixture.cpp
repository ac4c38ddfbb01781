/*
 * Points NORVIX_HOME at a temporary folder, then restores the earlier value, or unsets it if
 * empty.
 */
#include "ProgramFolderFixture.h"

ProgramFolderFixture::ProgramFolderFixture()
    : previous_(qgetenv("NORVIX_HOME")) {
    qputenv("NORVIX_HOME", dir_.path().toUtf8());
}

ProgramFolderFixture::~ProgramFolderFixture() {
    if (previous_.isEmpty())
        qunsetenv("NORVIX_HOME");
    else
        qputenv("NORVIX_HOME", previous_);
}
