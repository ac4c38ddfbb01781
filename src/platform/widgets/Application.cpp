#include "Application.h"

#include "platform/ClerkError.h"

#include <QMessageBox>
#include <QPalette>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

namespace norvix::platform {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    // The name only: a display name would be appended to every window's caption.
    setApplicationName(QString::fromLatin1(title));
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, Qt::white);
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);
    // Documents are measured on the screen the program runs on.
    platform::display::install(&screen_);
    installQtTranslation();
}

Application::~Application() {
    platform::display::install(nullptr);
}

void Application::installQtTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/translations/qt_ro.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        // Qt has no application-wide hint time; a widget that sets none gets the program's.
        if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget->toolTipDuration() < 0)
                widget->setToolTipDuration(hintDisplayTime);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

QString Application::errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::ClerkError& clerkError) {
        return clerkError.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Eroare necunoscuta.");
    }
}

void Application::reportCurrentException() {
    reportError(errorText(std::current_exception()));
}

void Application::reportError(const QString& text) {
    // Shown over whatever window is in front, so that an error of the loading sequence appears
    // over the main window that was just shown.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    QMessageBox::critical(parent, QString::fromLatin1(title), text);
}

void Application::bringForward(QWidget* window) {
    if (window == nullptr)
        return;
    if (window->isMinimized()) {
        // Like a restore: back to the state before minimising, maximised included.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    window->raise();
    window->activateWindow();
}

} // namespace norvix::platform
