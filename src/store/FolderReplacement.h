#pragma once

#include "store/StoreError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// Replacing every file of a folder (the data folder, by a restore) all at once. The new files
// are first copied, synced, into a folder of their own inside the target; then a mark naming
// them is written, and only then are the old files set aside and the new ones renamed into
// place. A run that is cut short leaves the mark: the next one to look (the program's start,
// every open of a table of the folder, the next restore) puts the folder back as it was, or
// finishes the replacement when every new file already stands in place. Nobody ever sees the
// folder half replaced once that has run.
namespace norvix::store {

// Held while a run replaces or repairs the folder's files, so that no other run repairs what is
// still under way. An exclusive lock on the folder itself; it goes with the object.
class FolderLock {
public:
    // Takes the lock without waiting; empty when another run holds it.
    static std::unique_ptr<FolderLock> tryTake(const QString& folder);
    // Takes the lock, waiting while another run holds it (for a step that lasts a moment).
    static std::unique_ptr<FolderLock> take(const QString& folder);
    // A lock shared by the runs that read every file of the folder (a save): no replacement
    // starts while one is held, and none is held while a replacement runs. Empty when a
    // replacement holds the folder.
    static std::unique_ptr<FolderLock> tryTakeShared(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    FolderLock() = default;
    static std::unique_ptr<FolderLock> lock(const QString& folder, int operation);
#ifndef Q_OS_WIN
    int fd_ = -1;
#endif
};

// Another run is replacing the folder's files right now: nothing of the folder may be read,
// copied or written until it ends. It passes by itself, as a table that another program holds.
class ReplacementRunningError : public TableHeldError {
public:
    explicit ReplacementRunningError(const QString& folder);
};

// Replaces the files of `folder` (created when missing; its subfolders stay) by copies of
// `incoming`, full paths of files in another folder. All or nothing: false with the reason in
// `failure` leaves the folder as it was. Refused while anyone holds one of the folder's files
// (the engine writes and packs under an exclusive lock), another run replaces them or a save
// reads them. The files named in `kept` (the archive being restored, when it lies in the
// folder) stay where they are; a new file of such a name is refused.
bool replaceFolderFiles(const QString& folder, const QStringList& incoming, QString* failure,
                        const QStringList& kept = {});

enum class InterruptedReplacement {
    None,       // nothing was left behind (leftover work folders are removed)
    RolledBack, // the folder is as it was before the replacement
    Finished,   // every new file stood in place: the replacement is complete
};

// Puts the folder back as it was, or finishes the replacement, after a run that was cut short,
// and removes the folders that it set aside. A few checks for names when nothing was left
// behind, so that every open of a table can afford it. While another run is replacing the
// files, waits up to `patience` for it to end, then throws ReplacementRunningError. Throws
// StoreError, leaving the mark for the next try, when the files cannot be moved.
InterruptedReplacement
finishInterruptedReplacement(const QString& folder,
                             std::chrono::milliseconds patience = std::chrono::milliseconds{0});

// The shared lock of a run that reads every file of the folder, taken once any replacement cut
// short is settled; waits up to `patience` for a replacement under way, then throws
// ReplacementRunningError.
std::unique_ptr<FolderLock>
settledForReading(const QString& folder,
                  std::chrono::milliseconds patience = std::chrono::milliseconds{0});

// The files that a replacement under way keeps in the folder itself (its mark), which belong
// to no copy or archive of the folder.
bool isReplacementFile(const QString& fileName);

// Every name that a replacement uses in the folder (its mark and its work folders): no file put
// into the folder may bear one.
bool isReplacementName(const QString& fileName);

} // namespace norvix::store
