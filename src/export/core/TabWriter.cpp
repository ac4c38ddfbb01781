#include "TabWriter.h"

namespace norvix::exporting {

QString TabWriter::headerRowNumberCell() {
    return QStringLiteral("\t");
}

QString TabWriter::cell(const ExportCell& cell) {
    return cell.text;
}

QString TabWriter::cellSeparator() const {
    return QStringLiteral("\t");
}

} // namespace norvix::exporting
