#pragma once

#include "platform/gui/ScreenDisplay.h"

#include <QApplication>
#include <QString>

#include <exception>

namespace norvix::platform {

// The application object. An exception that escapes an event handler ends up here and is shown
// by the general error report; the event loop then goes on with the next event.
class Application : public QApplication {
    Q_OBJECT

public:
    static constexpr const char* title = "Norvix 1.01";
    static constexpr int hintDisplayTime = 5000;

    Application(int& argc, char** argv);
    ~Application() override;

    // Puts Qt's own texts (file dialogs, context menus, standard buttons) into Romanian.
    static void installQtTranslation();

    bool notify(QObject* receiver, QEvent* event) override;

    // The general error report: a critical message box titled with the application title that
    // shows the error's own text. Call it from a catch block; the current exception is shown.
    static void reportCurrentException();
    static void reportError(const QString& text);

    // The error's own text: the message of a ClerkError, what() otherwise.
    static QString errorText(std::exception_ptr error);

    // Brings `window` forward as a second copy of the program asks: restored when minimised,
    // otherwise raised and activated.
    static void bringForward(QWidget* window);

private:
    platform::display::ScreenDisplay screen_;
};

} // namespace norvix::platform
