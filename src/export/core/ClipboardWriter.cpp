#include "ClipboardWriter.h"

#include "DocumentOutput.h"
#include "mxExport.h"
#include "platform/CodePage.h"

namespace norvix::exporting {

void ClipboardWriter::finishDocument() {
    if (!exporter.CopyToClipboard)
        throw ExportError(QStringLiteral("Clipboard-ul nu este disponibil."));
    // The text as a file of the same export holds it, in Windows-1250 and with CR LF.
    exporter.CopyToClipboard(platform::codepage::decode(output.bytes()));
}

} // namespace norvix::exporting
