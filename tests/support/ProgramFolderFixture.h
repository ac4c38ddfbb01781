#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: NORVIX_HOME points at it while the fixture lives.
class ProgramFolderFixture {
public:
    ProgramFolderFixture();
    ~ProgramFolderFixture();

    QString path() const { return dir_.path(); }
    QString dataFolder() const { return dir_.path() + QStringLiteral("/Data"); }
    QString file(const QString& relative) const {
        return dir_.path() + QLatin1Char('/') + relative;
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};
