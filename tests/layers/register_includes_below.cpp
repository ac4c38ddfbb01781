// A module core that includes only what lies below it, and Qt.
#include "platform/CodePage.h"
#include "store/StoreError.h"

#include <QString>
