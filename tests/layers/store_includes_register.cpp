// A store source that reaches up into a module above it.
#include "register/core/CnpCode.h"
