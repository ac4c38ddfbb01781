/*
 * Finds a running copy by connecting to a local socket, and listens on that socket itself when
 * nobody answers. claim() drives this: it goes through a lock file, lets askRunningCopy() send the
 * request, and otherwise opens the server whose connections end in activationRequested(). Both
 * sides build the socket's name with serverName(), so two copies meet only when title and user are
 * the same.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace norvix::platform {

namespace {

constexpr int connectTimeoutMs = 2000;
// The line break ends the request: the receiver waits for a full line and compares it with the
// break included.
const QByteArray activateRequest = QByteArrayLiteral("ACTIVATE\n");

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

SingleInstance::SingleInstance(const QString& applicationTitle, QObject* parent)
    : QObject(parent)
    , title_(applicationTitle) {}

// Defined here, where QLocalServer is a complete type; the unique_ptr in the header could not
// delete it otherwise.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const {
    const QString name = title_ + QLatin1Char('-') + userName();
#ifndef Q_OS_WIN
    // A socket in the shared temporary folder could be taken first by another user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
#endif
    return name;
}

bool SingleInstance::askRunningCopy() const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateRequest);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim() {
    const QString name = serverName();
    // Two copies started at the same moment must not both find nobody and both listen.
    const QString lockPath = QDir::isAbsolutePath(name)
                                 ? name + QStringLiteral(".lock")
                                 : QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
    QLockFile lock(lockPath);
    lock.tryLock(connectTimeoutMs);

    if (askRunningCopy())
        return false;

    server_ = std::make_unique<QLocalServer>();
    // Takes effect when listen() creates the socket, so it has to be set first.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left behind by a copy that crashed; nobody answered on it above.
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            auto readRequest = [this, client] {
                if (client->canReadLine() && client->readLine() == activateRequest)
                    emit activationRequested();
            };
            connect(client, &QLocalSocket::readyRead, this, readRequest);
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // A request that came in before readyRead was connected would raise no further signal,
            // so what has already arrived is read at once.
            readRequest();
        }
    });
    return true;
}

} // namespace norvix::platform
