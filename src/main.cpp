/*
 * Starts the program once per title: a start whose claim fails ends at once with 0. Otherwise the
 * windows are built, Form1 is shown and the event loop runs; an exception on the way is reported.
 */
#include "app/Unit1.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/Application.h"
#include "program/Windows.h"

#include <memory>

int main(int argc, char** argv) {
    norvix::platform::Application application(argc, argv);
    const QString title = QString::fromLatin1(norvix::platform::Application::title);

    norvix::platform::SingleInstance instance(title);
    if (!instance.claim())
        return 0;

    // Stays 1 when an exception comes before exec() has returned.
    int result = 1;
    std::unique_ptr<norvix::program::Windows> windows;
    try {
        windows = std::make_unique<norvix::program::Windows>();
        norvix::program::Windows* const program = windows.get();
        // Connected to the start window, the request ends with the windows.
        QObject::connect(&instance, &norvix::platform::SingleInstance::activationRequested,
                         program->Form1.get(), [program] { program->bringProgramForward(); });
        windows->Form1->show();
        result = application.exec();
    } catch (...) {
        norvix::platform::Application::reportCurrentException();
    }
    // The windows are destroyed while application and instance still exist.
    windows.reset();
    return result;
}
