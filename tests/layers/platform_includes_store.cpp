// The platform reaching up into the data engine.
#include "store/StoreError.h"
