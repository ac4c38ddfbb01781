#include "platform/SaveFile.h"

#include <QSaveFile>

namespace norvix::platform {

bool commitWhole(QSaveFile& file) {
    // Not committed, the new file is discarded when the object goes; the error of the flush
    // stays the file's error.
    if (!file.flush())
        return false;
    return file.commit();
}

} // namespace norvix::platform
