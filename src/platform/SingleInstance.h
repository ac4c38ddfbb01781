#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace norvix::platform {

// The rule that only one copy of the program runs for a user. The first copy listens on a
// local socket named after the application title and the user; a later copy finds it, asks it
// to come forward, and is told to end.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& applicationTitle, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy: it now listens and reports every later copy through
    // activationRequested(). False when another copy runs: it has been asked to come forward,
    // and this copy must end without touching anything.
    bool claim();

    // The title and the user's name; in the user's private runtime folder when there is one.
    QString serverName() const;

signals:
    void activationRequested();

private:
    bool askRunningCopy() const;

    QString title_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace norvix::platform
