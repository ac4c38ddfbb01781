#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// Plays the clerk's part on the modal windows of one flow: each step waits until the window
// with its object name is the active modal one, then acts on it. A window that comes up out of
// turn, or that stays up with no step for it, is closed and noted, so a wrong flow fails the
// test instead of hanging it.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript() {
        connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
        timer_.start(10);
    }

    ModalScript& then(const QString& window, Action act) {
        steps_.append({window, std::move(act)});
        return *this;
    }

    // Every step ran and no other modal window came up.
    bool played() const { return steps_.isEmpty() && strays_.isEmpty() && acting_.isEmpty(); }
    QString report() const {
        QStringList left;
        for (const Step& step : steps_)
            left << step.window;
        return QStringLiteral("left: [%1] strays: [%2]")
            .arg(left.join(QLatin1Char(',')), strays_.join(QLatin1Char(',')));
    }

private:
    struct Step {
        QString window;
        Action act;
    };

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || acting_.contains(modal)) {
            idle_ = 0;
            return;
        }
        if (!steps_.isEmpty() && modal->objectName() == steps_.first().window) {
            idle_ = 0;
            acting_.append(modal);
            // Run from an event of its own: a timer is not fired again while its own slot runs,
            // and the step may open further modal windows that this script has to answer.
            QMetaObject::invokeMethod(
                this,
                [this, modal, act = steps_.takeFirst().act] {
                    act(modal);
                    acting_.removeOne(modal);
                },
                Qt::QueuedConnection);
            return;
        }
        // A watchdog only: about three seconds of a window nobody expects.
        if (++idle_ > 300) {
            idle_ = 0;
            strays_ << modal->objectName();
            modal->close();
        }
    }

    QTimer timer_;
    QList<Step> steps_;
    QStringList strays_;
    QList<QWidget*> acting_;
    int idle_ = 0;
};

// What the message dialog shows: caption, heading, text and the captions of its buttons.
struct ShownMessage {
    QString caption;
    QString heading;
    QString text;
    QStringList buttons;
};

inline ShownMessage readMessage(QWidget* dialog) {
    ShownMessage shown;
    shown.caption = dialog->windowTitle();
    shown.heading = dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    shown.text = dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text();
    for (const char* name : {"BE1", "BE2", "BE3", "BE4"}) {
        auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
        if (button != nullptr && button->isVisible())
            shown.buttons << button->text();
    }
    return shown;
}

inline void clickButton(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button != nullptr, name);
    QVERIFY2(button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}
