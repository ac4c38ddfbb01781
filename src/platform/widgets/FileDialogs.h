#pragma once

#include <QList>
#include <QString>

class QWidget;

// The program's file open and save dialogs, behind one seam: a test hands the next answers in
// advance and reads back what each dialog was asked, and no dialog appears.
namespace norvix::platform::dialogs {

struct FileDialogOptions {
    QString title;
    // Pairs of description and patterns, each separated by "|":
    // "Arhiva Norvix|*.nvx" or "Text|*.txt|Toate|*.*".
    QString filter;
    QString defaultSuffix;        // added to a name typed without extension, without the dot
    int filterIndex = 0;          // the pair shown first, from 0
    QString directory;            // empty: the dialog's own choice
    bool overwritePrompt = false; // save: the dialog asks before it names an existing file
    bool mustExist = false;       // open: only an existing file can be chosen
};

struct FileDialogAnswer {
    QString fileName; // empty: the dialog was cancelled
    int filterIndex = 0;
};

FileDialogAnswer getSaveFileName(QWidget* parent, const FileDialogOptions& options);
FileDialogAnswer getOpenFileName(QWidget* parent, const FileDialogOptions& options);

// For tests. Each queued answer serves one dialog, in order; while answers are queued no dialog
// is shown. An empty file name answers as a cancel.
void queueAnswer(const QString& fileName, int filterIndex = 0);
bool hasQueuedAnswers();

struct AskedDialog {
    bool save = false;
    FileDialogOptions options;
};
// Every dialog asked for since the last call, in order; the list is then emptied.
QList<AskedDialog> takeAsked();

} // namespace norvix::platform::dialogs
