// A module's window reaching sideways into another module's window.
#include "register/EvidenteU.h"
