#include "TabWriter.h"

namespace norvix::exporting {

QString TabWriter::headerRowNumberCell() {
    return QStringLiteral("\t");
}

QString TabWriter::cellSeparator() const {
    return QStringLiteral("\t");
}

} // namespace norvix::exporting
