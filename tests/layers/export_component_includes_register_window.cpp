// The export component, which the register window uses, reaching back into it.
#include "register/ModelAddAnaU.h"
