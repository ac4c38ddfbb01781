#include "app/Unit1.h"
#include "app/Windows.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/Application.h"

int main(int argc, char** argv) {
    norvix::Application application(argc, argv);
    const QString title = QString::fromLatin1(norvix::Application::title);

    norvix::platform::SingleInstance instance(title);
    if (!instance.claim())
        return 0;
    QObject::connect(&instance, &norvix::platform::SingleInstance::activationRequested,
                     &norvix::app::bringProgramForward);

    int result = 1;
    try {
        norvix::app::createWindows();
        // The first window created is the one the program shows first.
        Form1->show();
        result = application.exec();
    } catch (...) {
        norvix::Application::reportCurrentException();
    }
    norvix::app::destroyWindows();
    return result;
}
