#pragma once

#include <QFile>
#include <QString>

class QFileDevice;
class QSaveFile;

namespace norvix::platform {

// Commits the file only when every byte written to it reached it. QSaveFile::commit() alone
// passes over a failure of the last buffered write (a full disk) and puts a short or empty file
// in place of the old one. False leaves the old file; the file's error tells why.
bool commitWhole(QSaveFile& file);

// The temporaries that a document is written into beside its place: ".norvix-", six letters or
// digits, then any extension. One that stands there while no run holds it was left by a run
// that was killed.
bool isLeftoverName(const QString& fileName);

// Marks an open temporary as in use by this run, so that no other run takes it for a leftover.
// The mark goes with the file's closing.
bool holdInUse(QFileDevice& file);

// Removes the leftovers of killed runs from `folder`, the temporaries that no run holds. They
// hold part of the register: none may stay behind.
void removeLeftovers(const QString& folder);

// A new temporary in `folder`, named as isLeftoverName() says with the extension given, created
// exclusively, never through a link, and held in use until it goes with the object.
class HeldTemporary {
public:
    HeldTemporary() = default;
    ~HeldTemporary() { remove(); }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    // False with the reason, worded for the clerk, in `failure`. Owner-only, or with the rights
    // of a new file.
    bool open(const QString& folder, const QString& extension, bool ownerOnly, QString* failure);
    QFile& file() { return file_; }
    // Empty until open() succeeded and after remove() or forget().
    const QString& path() const { return path_; }
    void remove();
    // The temporary has taken another name: there is nothing left to remove.
    void forget();

private:
    QString path_;
    QFile file_;
};

// A file written whole or not at all. The bytes go to a new temporary beside it, held in use,
// and take the file's name only in commit(), synced; without commit() the temporary goes. The
// file's own name is never written through: a symbolic link, a folder or a file that may not be
// written standing there is refused. Leftovers of killed runs in the folder are removed first.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False with the reason in failure().
    bool open();
    // The temporary, open for writing once open() succeeded.
    QFile& file() { return temporary_.file(); }
    // False with the reason in failure(); the earlier file of that name stays then.
    bool commit();
    // Why the last call failed, worded for the clerk.
    const QString& failure() const { return failure_; }

private:
    bool refuseTarget();

    QString target_;
    HeldTemporary temporary_;
    QString failure_;
};

} // namespace norvix::platform
