/*
 * Owns the windows and joins them through signal connections. The constructor creates them,
 * passing earlier ones by reference to those that use them, then clears old view documents and
 * connects everything. From there control runs by signals: the start window's loadingFinished
 * shows the main window, whose requests open the register, the administration, the backup and the
 * about window.
 */
#include "Windows.h"

#include "access/Admission.h"
#include "access/Unit4.h"
#include "access/Unit5.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "backup/Unit6.h"
#include "backup/Unit7.h"
#include "export/core/ViewDocuments.h"
#include "platform/PrivateFolder.h"
#include "platform/widgets/Application.h"
#include "program/Unit2.h"
#include "program/Unit3.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"

#include <QApplication>

namespace norvix::program {

// Members are initialised in the order of their declaration in the class, not of this list. Form1,
// Erori, Contor and AddOm must therefore stay declared before the windows that receive them, or a
// null pointer would be dereferenced.
Windows::Windows()
    : Form1(std::make_unique<TForm1>())
    , Erori(std::make_unique<TErori>())
    , Form2(std::make_unique<TForm2>())
    , Form3(std::make_unique<TForm3>(*Erori))
    , Form4(std::make_unique<TForm4>(*Form1, *Erori))
    , Form5(std::make_unique<TForm5>())
    , Contor(std::make_unique<TContor>(*Form1))
    , Form21(std::make_unique<TForm21>(*Form1, *Erori, *Contor))
    , AddOm(std::make_unique<TAddOm>(*Form1, *Erori))
    , Evidente(std::make_unique<TEvidente>(*Form1, *Erori, *AddOm))
    , admission_(std::make_unique<access::Admission>(*Form1, *Erori, *Form4, *Form5)) {
    // The documents shown in earlier runs hold the register; those no program looks at any
    // more go, at the start and again at the end.
    exporting::removeViewDocuments(platform::folders::privateTemporaryFolder());
    connectWindows();
}

Windows::~Windows() {
    // A destructor's body runs before its members are destroyed, so the windows still exist at
    // this point.
    exporting::removeViewDocuments(platform::folders::privateTemporaryFolder());
}

void Windows::connectWindows() {
    QObject::connect(Form1.get(), &TForm1::versionShown, Form3.get(), &QWidget::setWindowTitle);
    QObject::connect(Form1.get(), &TForm1::versionShown, Form2.get(), &TForm2::SetVersionText);
    QObject::connect(Form1.get(), &TForm1::loadingFinished, Form3.get(), &QWidget::show);

    QObject::connect(Form4.get(), &TForm4::accessChanged, Form3.get(), &TForm3::SetAccessState);

    TEvidente* const registerWindow = Evidente.get();
    // The window is passed as the context object, so the connection ends with it and the lambda
    // never runs on a deleted window.
    QObject::connect(Form3.get(), &TForm3::registerRequested, registerWindow,
                     [registerWindow] { registerWindow->OpenRegister(); });
    access::Admission* const admission = admission_.get();
    QObject::connect(Form3.get(), &TForm3::admissionRequested, Form4.get(),
                     [admission] { admission->Run(); });
    TForm21* const backupWindow = Form21.get();
    // exec() is modal: the toolbar takes no further clicks until the window closes.
    QObject::connect(Form3.get(), &TForm3::backupRequested, backupWindow,
                     [backupWindow] { backupWindow->exec(); });
    TForm2* const aboutWindow = Form2.get();
    QObject::connect(Form3.get(), &TForm3::aboutRequested, aboutWindow,
                     [aboutWindow] { aboutWindow->exec(); });
}

void Windows::bringProgramForward() {
    QWidget* front = nullptr;
    if (Form3->isVisible())
        front = Form3.get();
    else if (Form1->isVisible())
        front = Form1.get();
    platform::Application::bringForward(front);
    // The modal window is raised second so that it ends up above the window it blocks; the
    // comparison with front avoids raising the same one twice.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != front)
        platform::Application::bringForward(modal);
}

} // namespace norvix::program
