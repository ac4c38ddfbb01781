/*
 * Builds the program's windows over a temporary program folder and lets tests act inside modal
 * dialogs. Opening a modal window holds up the caller, so an action is scheduled first with
 * whenModal() and runs from a timer once its window is the active modal one. answerMessage() and
 * withRegisterOpen() are both built on that.
 */
#include "RegisterFixture.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"
#include "store/PersonTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

RegisterFixture::RegisterFixture(const QString& dataFolder)
    : Form1(std::make_unique<TForm1>())
    , Erori(std::make_unique<TErori>())
    , AddOm(std::make_unique<TAddOm>(*Form1, *Erori))
    , Evidente(std::make_unique<TEvidente>(*Form1, *Erori, *AddOm)) {
    // The folders must be set and the data folder made before CreatePersonTable(), which needs a
    // place for the table.
    Form1->ProgramFolder = folder_.path();
    Form1->DataFolder = folder_.file(dataFolder);
    QDir().mkpath(Form1->DataFolder);
    Form1->CreatePersonTable();
}

// Defaulted here because the header only declares the window classes, and unique_ptr needs them
// complete to delete them.
RegisterFixture::~RegisterFixture() = default;

QString RegisterFixture::tablePath() const {
    return norvix::store::persontable::path(Form1->DataFolder);
}

void RegisterFixture::addPerson(const norvix::testing::PersonRecord& person) {
    norvix::testing::PersonTable::existing(tablePath()).add(person);
}

namespace {

constexpr int pollTries = 1000; // ten seconds

// Opening lets messages run before a window shows, so a test waits for the modal window, for a
// few seconds at most: a window that never comes is a failure, not a poll for ever.
void pollForModal(QWidget* window, const std::function<void()>& action, int triesLeft) {
    // Captured by value, since this function returns before the timer fires. With `window` as
    // context, the polling ends if the window is destroyed.
    QTimer::singleShot(triesLeft == pollTries ? 0 : 10, window, [window, action, triesLeft] {
        if (QApplication::activeModalWidget() == window)
            action();
        else if (triesLeft > 0)
            pollForModal(window, action, triesLeft - 1);
        else
            QFAIL(qPrintable(QStringLiteral("%1 never came up").arg(window->objectName())));
    });
}

} // namespace

void RegisterFixture::whenModal(QWidget* window, const std::function<void()>& action) {
    pollForModal(window, action, pollTries);
}

// Call this before the step that brings the message up; `text` must stay alive until then. The
// caption must match exactly, including any '&'.
void RegisterFixture::answerMessage(const QString& caption, QString* text) {
    TErori* const messages = Erori.get();
    whenModal(messages, [messages, caption, text] {
        if (text != nullptr)
            *text = messages->Label2->text();
        for (QAbstractButton* button : messages->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        QFAIL("no such button");
    });
}

void RegisterFixture::withRegisterOpen(const std::function<void()>& whileOpen) {
    // Capturing by reference relies on OpenRegister() not returning until the register is closed.
    whenModal(Evidente.get(), [&] {
        whileOpen();
        Evidente->close();
    });
    Evidente->OpenRegister();
}
