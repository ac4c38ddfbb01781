#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A disk of its own for a test: a memory file system of a few bytes mounted on a fresh folder,
// so that a write really meets a full disk (part-way through, as on a real one) or a disk
// mounted read-only. Only an account that may mount gets one (root in the test runs); elsewhere
// whyNot() says what stood in the way. Unmounted when the object goes.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
        : folder_(std::make_unique<QTemporaryDir>()) {
        options_ = QStringLiteral("size=%1,mode=0755").arg(bytes).toLatin1();
        if (!folder_->isValid()) {
            whyNot_ = QStringLiteral("no folder to mount on");
            return;
        }
        if (::mount("norvix-test", path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options_.constData()) != 0) {
            whyNot_ = QStringLiteral("this account may not mount a file system (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }

    ~SmallDisk() {
        if (mounted_)
            ::umount2(path().toLocal8Bit().constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    const QString& whyNot() const { return whyNot_; }
    QString path() const { return folder_->path(); }

    // Mounted again read-only, with what it holds.
    bool makeReadOnly() {
        return mounted_ &&
               ::mount(nullptr, path().toLocal8Bit().constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options_.constData()) == 0;
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QByteArray options_;
    QString whyNot_;
    bool mounted_ = false;
};

// A folder whose files may not be written, for the tests of what only reads: a small disk of its
// own mounted read-only once filled, or else, for any account but root, whom rights do not
// bind, its files and itself without the right to write.
class ReadOnlyFolder {
public:
    ReadOnlyFolder()
        : disk_(4 * 1024 * 1024) {}

    ~ReadOnlyFolder() {
        if (byRights_)
            ::chmod(QFile::encodeName(path()).constData(), 0755);
    }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString path() const { return disk_.isMounted() ? disk_.path() : fallback_.path(); }

    // Takes the right to write away from what the folder holds now. Empty, or why it cannot be
    // done here (a reason to skip).
    QString seal() {
        if (disk_.isMounted())
            return disk_.makeReadOnly() ? QString() : QStringLiteral("the disk stays writable");
        if (::geteuid() == 0)
            return QStringLiteral("root needs a read-only disk here, and ") + disk_.whyNot();
        const QDir dir(path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            ::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0444);
        byRights_ = ::chmod(QFile::encodeName(path()).constData(), 0555) == 0;
        return byRights_ ? QString() : QStringLiteral("the folder's rights cannot be changed");
    }

private:
    SmallDisk disk_;
    QTemporaryDir fallback_;
    bool byRights_ = false;
};
