#pragma once

#include "PersonTables.h"
#include "ProgramFolderFixture.h"

#include <QDate>
#include <QString>

#include <functional>

#include <memory>

class QWidget;
class TAddOm;
class TErori;
class TEvidente;
class TForm1;

// A program folder with a person table, the start window that holds the data folder, and the
// register window over them, made as the program makes them.
class RegisterFixture {
public:
    // `dataFolder`, relative to the program folder, defaults to the program's Data.
    explicit RegisterFixture(const QString& dataFolder = QStringLiteral("Data"));
    ~RegisterFixture();

    // Through the register's insert.
    void addPerson(const norvix::testing::PersonRecord& person);
    QString tablePath() const;

    // Opens the register, runs `whileOpen` once it is shown, then closes it.
    void withRegisterOpen(const std::function<void()>& whileOpen);

    // Runs `action` as soon as `window` is the modal window on screen.
    static void whenModal(QWidget* window, const std::function<void()>& action);
    // Presses a button of the message dialog by its caption once it shows, first noting its
    // text in `text` when one is given.
    void answerMessage(const QString& caption, QString* text = nullptr);

private:
    ProgramFolderFixture folder_;

public:
    const std::unique_ptr<TForm1> Form1;
    const std::unique_ptr<TErori> Erori;
    const std::unique_ptr<TAddOm> AddOm;
    const std::unique_ptr<TEvidente> Evidente;
};
