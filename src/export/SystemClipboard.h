#pragma once

namespace norvix::exporting {

class TmxCustomExport;

// Sends the clipboard exports of `exporter` to the system clipboard, emptied first, and then,
// when its xoClipboardMessage is on, tells the clerk in a message box with one OK button.
void useSystemClipboard(TmxCustomExport& exporter);

} // namespace norvix::exporting
