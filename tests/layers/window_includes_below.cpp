// A module's window that includes its own core, the start window's shared routines and the
// message dialog.
#include "access/core/PasswordHash.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
