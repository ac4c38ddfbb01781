/*
 * Holds the global window pointers and the functions that fill, empty and use them. Between
 * createWindows and destroyWindows each pointer leads to one window; outside that span they are
 * null, so code that may run early or late has to test them first.
 */
#include "Windows.h"

#include "access/Unit4.h"
#include "access/Unit5.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "backup/Unit6.h"
#include "backup/Unit7.h"
#include "platform/widgets/Application.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"

#include <QApplication>

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm21* Form21 = nullptr;
TContor* Contor = nullptr;
TErori* Erori = nullptr;
TAddOm* AddOm = nullptr;
TEvidente* Evidente = nullptr;

namespace norvix::app {

void createWindows() {
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form21 = new TForm21;
    Contor = new TContor;
    Erori = new TErori;
    AddOm = new TAddOm;
    Evidente = new TEvidente;
}

namespace {

// Takes the pointer by reference, so that the global itself becomes null. Deleting a null pointer
// does nothing.
template <typename Window> void destroy(Window*& window) {
    delete window;
    window = nullptr;
}

} // namespace

void destroyWindows() {
    destroy(Evidente);
    destroy(AddOm);
    destroy(Erori);
    destroy(Contor);
    destroy(Form21);
    destroy(Form5);
    destroy(Form4);
    destroy(Form3);
    destroy(Form2);
    destroy(Form1);
}

void bringProgramForward() {
    QWidget* front = nullptr;
    if (Form3 != nullptr && Form3->isVisible())
        front = Form3;
    else if (Form1 != nullptr && Form1->isVisible())
        front = Form1;
    Application::bringForward(front);
    // Raised second, or the front window would cover it. The last test avoids raising the same
    // window twice.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != front)
        Application::bringForward(modal);
}

} // namespace norvix::app
