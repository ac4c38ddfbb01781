#pragma once

#include "backup/core/Backup.h"
#include "platform/widgets/FileDialogs.h"

#include <QDialog>
#include <QStringList>

class QStatusBar;
class TContor;
class TErori;
class TForm1;

namespace norvix::platform {
class FlatSpeedButton;
class GradientPanel;
} // namespace norvix::platform

// The backup and restore window: saves the data folder into one archive and puts an archive
// back in its place, showing the progress window meanwhile.
class TForm21 : public QDialog {
    Q_OBJECT

public:
    // `start` holds the data folder, `messages` asks and tells, `progress` shows the steps.
    TForm21(const TForm1& start, TErori& messages, TContor& progress, QWidget* parent = nullptr);

    void BitBtn1Click(); // the save
    void BitBtn2Click(); // the restore

    // The archive and the staging folders (see backup/core): the window's names for them,
    // with the progress window as their display.
    bool IncarcaFisiere(QStringList& List, const QString& Folder);
    void CompressFiles(const QString& ArchiveName); // packs StagingFolder; throws on failure
    bool DecompressFiles(const QString& ArchiveName, const QString& Folder); // true: failed
    QString MakeStagingCopy(const QString& Source);
    bool DelDir(const QString& Folder);
    void GolesteDir(const QString& Folder);

    QString StagingFolder;

    norvix::platform::GradientPanel* GradientPanel1;
    norvix::platform::FlatSpeedButton* BE1;            // "Salveaza baza de date"
    norvix::platform::FlatSpeedButton* LbSpeedButton1; // "Restaureaza baza de date"
    QStatusBar* StatusBar1;
    norvix::platform::dialogs::FileDialogOptions SaveDialog1;
    norvix::platform::dialogs::FileDialogOptions OpenDialog1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormKeyDown(QKeyEvent* event);
    norvix::backup::Progress progress() const;
    QString dataFolder() const;

    const TForm1* const Form1;
    TErori* const Erori;
    TContor* const Contor;

    // The folder that MakeStagingCopy made, held until DelDir deletes it.
    norvix::backup::StagingFolder heldStaging_;
};
