#pragma once

#include "backup/core/Archive.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// Saving the data folder into an archive and putting an archive back in its place. Neither
// direction works on the live folder directly: a save packs a staging copy, a restore unpacks
// into a staging folder and replaces the data folder's files only from a fully read archive.
namespace norvix::backup {

// Where saves and restores choose their staging folders: the program's private temporary folder.
QString stagingRoot();

// Deletes the folder (or a file standing at its path) with everything in it; true when nothing
// is left at the path.
bool delDir(const QString& folder);

// Deletes every file of the folder, leaving its subfolders; a file that cannot be deleted is
// skipped.
void golesteDir(const QString& folder);

using FolderDeleter = std::function<bool(const QString&)>;

// A staging folder in use by one save or restore (of this program or of another run at the
// same time): no other run chooses, empties or deletes it while the object lives. The folder
// goes with everything in it when the object goes.
class StagingFolder {
public:
    StagingFolder() = default;
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    ~StagingFolder();

    // Empty when no folder could be had.
    const QString& path() const { return path_; }
    bool isEmpty() const { return path_.isEmpty(); }

    // Deletes the folder now; true when nothing is left at its path.
    bool remove();

private:
    friend StagingFolder chooseStagingFolder(const QString& root,
                                             const FolderDeleter& deleteFolder);
    QString root_;
    QString path_;
    std::unique_ptr<QFile> lock_;
};

// The first of root/GMT0 ... root/GMT99 that is free or can be deleted, created owner-only and
// held; empty when none can be had. A folder that another run holds is skipped untouched;
// leftovers of an earlier run are deleted when their turn comes. Runs choosing at the same
// time take turns.
StagingFolder chooseStagingFolder(const QString& root, const FolderDeleter& deleteFolder = delDir);

// A fresh staging folder holding a copy of every non-empty regular file of `source` but those
// named in `leftOut`; empty when no staging folder is free, the listing fails or a copy fails
// (the staging folder is then deleted again), with the reason in `failure` when given. What
// the listing skips (links, devices) is named to `skipping`, when given.
StagingFolder makeStagingCopy(const QString& source, const QString& root,
                              const Progress& progress = {},
                              const FolderDeleter& deleteFolder = delDir,
                              QString* failure = nullptr, const QStringList& leftOut = {},
                              const std::function<void(const QString&)>& skipping = {});

// Whether a save may write the archive `path`: nothing stands there, or a file in a folder that
// lets its files be replaced. The earlier archive keeps its name until the new one is complete
// and takes its place, so that a save that fails or is cut short never costs the previous
// backup.
bool canReplaceArchive(const QString& path);

// Points where the window changes what it shows. Every member may be empty.
struct SaveSteps {
    std::function<void()> preparing;              // before the staging copy
    std::function<void(const QString&)> prepared; // after it, with the folder or empty
    std::function<void()> compressing;            // before the archive is written
    std::function<void()> finished;               // after it, whatever the outcome
    // A name of the data folder that is not saved: neither a file nor a folder (a symbolic
    // link, a device).
    std::function<void(const QString&)> skipping;
};

enum class SaveOutcome {
    Saved,
    NoStagingCopy, // no staging folder, a file that cannot be opened or copied, or no data
    NothingListed, // the staging copy lists no file; no archive written
};

// Copies `dataFolder` to a staging folder, clears the production index of every ".dbf" file of
// the copy, and writes the copy into `archivePath` (see writeArchive); an archive kept in the
// data folder itself is left out of the copy. The staging folder is
// deleted in every case. A failure while writing the archive throws ArchiveError, a failure
// while clearing an index StoreError. `failure`, when given, receives the reason of
// NoStagingCopy.
SaveOutcome saveDataFolder(const QString& dataFolder, const QString& archivePath,
                           const QString& root, const Progress& progress = {},
                           const SaveSteps& steps = {}, QString* failure = nullptr);

struct RestoreSteps {
    std::function<void()> unpacking; // a staging folder is ready, the archive is about to be read
    std::function<void()> unpacked;  // after reading, whatever the outcome
    // The archive read whole holds no person table, so the register would be empty: whether to
    // go on. Empty: go on.
    std::function<bool()> withoutPersonTable;
};

enum class RestoreOutcome {
    Restored,
    ArchiveMissing,
    NoStagingFolder,
    Failed,   // the archive is damaged or empty, or its files could not be put in place
    Declined, // the archive holds no person table and withoutPersonTable said no
};

// Unpacks `archivePath` into a staging folder and, only when every entry was read and checked,
// replaces the files of `dataFolder` (created when missing) with the unpacked ones; its
// subfolders stay. All or nothing, even when the run is killed (see store/FolderReplacement.h):
// a restore that an earlier run left half done is settled first. `failure`, when given,
// receives the reason of a Failed outcome.
RestoreOutcome restoreDataFolder(const QString& archivePath, const QString& dataFolder,
                                 const QString& root, const Progress& progress = {},
                                 const RestoreSteps& steps = {}, QString* failure = nullptr);

} // namespace norvix::backup
