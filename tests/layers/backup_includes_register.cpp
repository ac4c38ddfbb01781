// One module's core reaching sideways into another's.
#include "register/core/CnpCode.h"
