// A module's window reaching up into the main window, which lies above every module.
#include "program/Unit3.h"
