// A store source that reaches up, with the angle brackets of a library header.
#include <register/core/CnpCode.h>
