#pragma once

#include "ExportTypes.h"

#include <memory>

namespace norvix::exporting {

class DocumentOutput;
class DocumentWriter;
class TmxCustomExport;

using WriterFactory = std::unique_ptr<DocumentWriter> (*)(const TmxCustomExport& exporter,
                                                          DocumentOutput& output);

// The writer of each format that can be written, by TmxExportType: one line each in
// WriterRegistry.cpp. A format without a line is refused with a message.
WriterFactory writerFor(TmxExportType type);
bool isRegistered(TmxExportType type);

// The refusal of a format that cannot be written yet.
QString unavailableMessage(TmxExportType type);

// For tests of the pipeline: `factory` writes `type` in place of its registered writer until
// it is called again with nullptr.
void overrideWriterForTesting(TmxExportType type, WriterFactory factory);

} // namespace norvix::exporting
