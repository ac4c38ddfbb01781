#pragma once

#include <QString>
#include <QStringList>

// The documents the view style writes for the clerk to look at, ZEPn with the format's
// extension in the private folder. Each holds part of the register: none stays longer than
// it is looked at.
namespace norvix::exporting {

// Whether `fileName` is named as the view style names its documents.
bool isViewDocumentName(const QString& fileName);

// Removes the view documents from `folder`, except those another program still has open: one
// with a LibreOffice lock file beside it (".~lock.NAME#"), one that a process of this user
// holds open where the system lets that be seen, one the system refuses to remove. Gives the
// names kept.
QStringList removeViewDocuments(const QString& folder);

} // namespace norvix::exporting
