#include "mxDBGridExport.h"

#include "app/ErrorUnit.h"
#include "export/SystemClipboard.h"
#include "export/mxExportProgress.h"
#include "export/mxExportSelect.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/ShellOpen.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using norvix::platform::DataGrid;

namespace norvix::exporting {

TmxDBGridExport::TmxDBGridExport(DataGrid* grid, store::Query* listing, TErori& messages,
                                 QWidget* owner)
    : QObject(owner)
    , Erori(&messages)
    , owner_(owner)
    , selection_(std::make_unique<Tfrm_Selection>())
    , progress_(std::make_unique<Tfrm_ProgressForm>(Messages)) {
    setObjectName(QStringLiteral("Exp1"));
    ClassName = QStringLiteral("TmxDBGridExport");
    Messages.Caption = QStringLiteral("Export Grila");
    if (grid != nullptr && listing != nullptr)
        source_ = std::make_unique<GridSource>(*listing, *grid);
    setSource(source_.get());
    setProgress(progress_.get());
    OpenDocument = [](const QString& fileName) {
        platform::shell::openDocument(fileName);
    };
    useSystemClipboard(*this);
    // The notice of a clipboard export comes while the document ends; the progress window,
    // always on top, would cover it, so it closes first.
    CopyToClipboard = [this, copy = CopyToClipboard](const QString& text) {
        progress_->finish();
        copy(text);
    };
    OnFileExist = [this](const QString& fileName, bool& canOverWrite) {
        askBeforeReplacing(fileName, canOverWrite);
    };
    connect(selection_->SelectionCombo, &QComboBox::currentTextChanged, this,
            [this] { SelectionChanged(selection_->SelectionCombo); });
    connect(selection_->rdo_View, &QRadioButton::clicked, this,
            [this] { SelectionChanged(selection_->rdo_View); });
    connect(selection_->rdo_File, &QRadioButton::clicked, this,
            [this] { SelectionChanged(selection_->rdo_File); });
}

TmxDBGridExport::~TmxDBGridExport() = default;

void TmxDBGridExport::Execute() {
    Tfrm_Selection& dialog = *selection_;
    dialog.setWindowTitle(Messages.Caption);
    dialog.btn_Selection->setText(Messages.ExportCaption);
    dialog.btn_Cancel->setText(Messages.CancelCaption);
    dialog.GroupBox->setTitle(QStringLiteral(" %1 ").arg(Messages.SelectFormat));

    SetExportTypes(ExportTypes()); // keeps the current format among those offered
    {
        const QSignalBlocker filling(dialog.SelectionCombo);
        dialog.SelectionCombo->clear();
        for (const TmxExportType type : dialogOrder()) {
            if (!ExportTypes().contains(type))
                continue;
            dialog.SelectionCombo->addItem(QLatin1String(formatInfo(type).label));
            if (type == ExportType())
                dialog.SelectionCombo->setCurrentIndex(dialog.SelectionCombo->count() - 1);
        }
        dialog.SelectionCombo->setMaxVisibleItems(std::max(1, dialog.SelectionCombo->count()));
    }
    dialog.rdo_View->setText(Messages.ViewOnly);
    dialog.rdo_View->setChecked(ExportStyle == xsView);
    dialog.rdo_File->setText(Messages.ExportToFile);
    dialog.rdo_File->setChecked(ExportStyle == xsFile);
    SelectionChanged(dialog.SelectionCombo);
    // Every opening starts in the list, so that the arrow keys choose the format.
    dialog.SelectionCombo->setFocus();
    dialog.centreOnDesktop();
    if (dialog.exec() != QDialog::Accepted)
        return;

    if (ExportType() != xtClipboard && FileName.isEmpty() && ExportStyle == xsFile) {
        platform::dialogs::FileDialogOptions options;
        options.title = Messages.SaveTitle;
        options.filter = FileFilter();
        options.defaultSuffix = FileExtension();
        options.directory = platform::folders::programFolder();
        options.overwritePrompt = true;
        const platform::dialogs::FileDialogAnswer answer =
            platform::dialogs::getSaveFileName(owner_, options);
        if (answer.fileName.isEmpty()) {
            if (OnError)
                OnError(xeUserCancelled);
            return;
        }
        FileName = answer.fileName;
        chosenFiles_ << QFileInfo(answer.fileName).absoluteFilePath();
    }
    const QString written = RunExport();
    // A file written in this run may be written again without asking.
    if (!written.isEmpty() && ExportStyle == xsFile)
        chosenFiles_ << QFileInfo(written).absoluteFilePath();
}

void TmxDBGridExport::SelectionChanged(QObject* sender) {
    Tfrm_Selection& dialog = *selection_;
    if (sender == dialog.rdo_View || sender == dialog.rdo_File) {
        ExportStyle = sender->property("tag").toInt() == 10 ? xsView : xsFile;
        return;
    }
    const QString label = dialog.SelectionCombo->currentText();
    const bool toFile = label != QLatin1String("Clipboard");
    dialog.rdo_View->setEnabled(toFile);
    dialog.rdo_File->setEnabled(toFile);
    TmxExportType type = ExportType();
    if (typeForLabel(label, type))
        SetExportType(type);
    dialog.iconIndex = formatInfo(ExportType()).icon;
    dialog.IconImage->update();
}

bool TmxDBGridExport::isChosenFile(const QString& fileName) const {
    return chosenFiles_.contains(QFileInfo(fileName).absoluteFilePath());
}

void TmxDBGridExport::askBeforeReplacing(const QString& fileName, bool& canOverWrite) const {
    if (isChosenFile(fileName))
        return;
    canOverWrite =
        Erori->Mesaj(QStringLiteral("Export"),
                     QStringLiteral("Fisierul %1 exista deja. Il inlocuim?")
                         .arg(QDir::toNativeSeparators(fileName)),
                     TErori::mbYes | TErori::mbNo, TErori::mtConfirmation) == TErori::mrYes;
}

} // namespace norvix::exporting
