#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace norvix::platform::shell {

namespace {

bool recording = false;

QStringList& opened() {
    static QStringList names;
    return names;
}

} // namespace

void openDocument(const QString& fileName) {
    if (recording) {
        opened().append(fileName);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void recordOpenings(bool on) {
    recording = on;
}

QStringList takeOpened() {
    return std::exchange(opened(), QStringList());
}

} // namespace norvix::platform::shell
