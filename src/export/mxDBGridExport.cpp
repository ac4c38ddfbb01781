/*
 * Puts windows around the export: the constructor wires the grid's rows, the progress window, the
 * clipboard and the questions to the user into the base class's hooks. Execute then shows the
 * format dialog, asks for a file name where one is needed and calls RunExport. SelectionChanged
 * stores each choice in the settings as soon as it is made. The workbook is no export type of its
 * own but xtExcel with workbook_ set, so code that depends on the format checks both. The files
 * chosen and written are remembered, to decide when replacing one needs a question.
 */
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
#include <QPointer>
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
    // Rows need both the grid and the listing. With either missing the source stays null and there
    // is nothing to export.
    if (grid != nullptr && listing != nullptr)
        source_ = std::make_unique<GridSource>(*listing, *grid);
    // The base class keeps plain pointers to the source and the progress window; this object owns
    // both.
    setSource(source_.get());
    setProgress(progress_.get());
    OpenDocument = [this](const QString& fileName) {
        // The answer may come later, from the event loop, when this export is gone.
        QPointer<TmxDBGridExport> self(this);
        platform::shell::openDocument(fileName, [self, fileName] {
            if (self)
                self->noticeUnopened(fileName);
        });
    };
    // Must come before the wrapper below, which copies the CopyToClipboard function held at that
    // moment. The copy also keeps the wrapper from calling itself.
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
    // clicked comes from the user and not from setChecked, so Execute can preset the buttons
    // without changing ExportStyle.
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
        // Clearing and filling the list changes its current text, and SelectionChanged would then
        // store the first format added as the ExportType, losing the one the loop is looking for.
        const QSignalBlocker filling(dialog.SelectionCombo);
        dialog.SelectionCombo->clear();
        for (const TmxExportType type : dialogOrder()) {
            if (!ExportTypes().contains(type))
                continue;
            dialog.SelectionCombo->addItem(QLatin1String(formatInfo(type).label));
            // The workbook also has xtExcel as its type, so the flag keeps the plain spreadsheet
            // from being preselected in its place.
            if (type == ExportType() && !workbook_)
                dialog.SelectionCombo->setCurrentIndex(dialog.SelectionCombo->count() - 1);
        }
        // The workbook writes with the spreadsheet's settings, so it is offered with it.
        if (ExportTypes().contains(xtExcel)) {
            dialog.SelectionCombo->addItem(QLatin1String(workbookLabel));
            if (workbook_)
                dialog.SelectionCombo->setCurrentIndex(dialog.SelectionCombo->count() - 1);
        }
        dialog.SelectionCombo->setMaxVisibleItems(std::max(1, dialog.SelectionCombo->count()));
    }
    dialog.rdo_View->setText(Messages.ViewOnly);
    dialog.rdo_View->setChecked(ExportStyle == xsView);
    dialog.rdo_File->setText(Messages.ExportToFile);
    dialog.rdo_File->setChecked(ExportStyle == xsFile);
    // Signals were blocked during the filling, so this one call brings the buttons, the icon and
    // the format settings in line with the entry shown.
    SelectionChanged(dialog.SelectionCombo);
    // Every opening starts in the list, so that the arrow keys choose the format.
    dialog.SelectionCombo->setFocus();
    dialog.centreOnDesktop();
    // Cancelling ends without an OnError call. The format and style picked in the dialog remain,
    // since SelectionChanged has already stored them.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The clipboard takes no file and the view style makes up its own name. A FileName that is
    // already set, also by an earlier export, is used again without asking.
    if (ExportType() != xtClipboard && FileName.isEmpty() && ExportStyle == xsFile) {
        platform::dialogs::FileDialogOptions options;
        options.title = Messages.SaveTitle;
        const QString extension = workbook_ ? QLatin1String(workbookExtension) : FileExtension();
        options.filter =
            workbook_
                ? QStringLiteral("Excel Workbook (*.%1)|*.%2").arg(extension.toLower(), extension)
                : FileFilter();
        options.defaultSuffix = extension;
        options.directory = platform::folders::programFolder();
        // The save dialog asks about replacing the file itself. Recording the answer in
        // chosenFiles_ below keeps OnFileExist from asking a second time.
        options.overwritePrompt = true;
        const platform::dialogs::FileDialogAnswer answer =
            platform::dialogs::getSaveFileName(owner_, options);
        if (answer.fileName.isEmpty()) {
            // Cancelling here is reported to OnError, unlike cancelling the format dialog, and
            // FileName stays empty so that the next export asks again.
            if (OnError)
                OnError(xeUserCancelled);
            return;
        }
        FileName = answer.fileName;
        chosenFiles_ << QFileInfo(answer.fileName).absoluteFilePath();
    }
    QString written;
    try {
        written = RunExport();
    } catch (...) {
        // The name failed (a folder that is missing or may not be written, a full disk): the
        // next export asks for one again rather than failing the same way.
        if (ExportStyle == xsFile)
            FileName.clear();
        throw;
    }
    // A file written in this run may be written again by its format without asking.
    if (!written.isEmpty() && ExportStyle == xsFile)
        writtenFiles_.insert(QFileInfo(written).absoluteFilePath(), formatKey());
}

// Serves the list and both buttons, and Execute calls it directly as well. The sender decides
// whether the style or the format is updated.
void TmxDBGridExport::SelectionChanged(QObject* sender) {
    Tfrm_Selection& dialog = *selection_;
    if (sender == dialog.rdo_View || sender == dialog.rdo_File) {
        // The buttons are told apart by their "tag" property: 10 means view, and any other value,
        // or none, means file.
        ExportStyle = sender->property("tag").toInt() == 10 ? xsView : xsFile;
        return;
    }
    const QString label = dialog.SelectionCombo->currentText();
    // Text for the clipboard is neither viewed nor saved, so both style buttons are disabled.
    // ExportStyle keeps its value for the next format.
    const bool toFile = label != QLatin1String("Clipboard");
    dialog.rdo_View->setEnabled(toFile);
    dialog.rdo_File->setEnabled(toFile);
    TmxExportType type = ExportType();
    // Tested first because the workbook's label stands for a writer and not for an export type. A
    // label that typeForLabel does not know leaves the current format as it was.
    if (label == QLatin1String(workbookLabel)) {
        SetExportType(xtExcel);
        chooseWorkbook(true);
    } else if (typeForLabel(label, type)) {
        SetExportType(type);
        chooseWorkbook(false);
    }
    dialog.iconIndex = workbook_ ? workbookIcon : formatInfo(ExportType()).icon;
    dialog.IconImage->update();
}

// Sets the writer and the extension handler together with the flag, so that the three always
// agree. Either branch replaces whatever OnGetExtension held before.
void TmxDBGridExport::chooseWorkbook(bool chosen) {
    workbook_ = chosen;
    Writer = chosen ? makeRegisterWorkbook : nullptr;
    if (chosen)
        OnGetExtension = [](QString& extension) {
            extension = QLatin1String(workbookExtension);
        };
    else
        OnGetExtension = nullptr;
}

// Gives the workbook a key apart from the plain spreadsheet, although both have xtExcel as their
// ExportType.
int TmxDBGridExport::formatKey() const {
    return workbook_ ? exportTypeCount : int(ExportType());
}

// Paths are compared in absolute form, so a relative name finds the same entry. A file picked in
// the save dialog may be replaced by any format, one merely written only by the format that wrote
// it last: after a spreadsheet, a workbook under the same name asks first.
bool TmxDBGridExport::mayReplaceUnasked(const QString& fileName) const {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (chosenFiles_.contains(path))
        return true;
    const auto written = writtenFiles_.constFind(path);
    return written != writtenFiles_.cend() && *written == formatKey();
}

// Reached through the callback in OpenDocument, possibly after Execute has returned. The document
// stays on disk, and the message says where.
void TmxDBGridExport::noticeUnopened(const QString& fileName) const {
    Erori->Mesaj(QStringLiteral("Export"),
                 QStringLiteral("Documentul a fost scris in %1, dar nu exista un program care "
                                "sa deschida acest tip de fisier.")
                     .arg(QDir::toNativeSeparators(fileName)),
                 TErori::mbOK, TErori::mtInformation);
}

// When no question is needed, canOverWrite keeps the value the caller gave it. Otherwise only Yes
// allows the replacement; any other answer sets it to false and the existing file is kept.
void TmxDBGridExport::askBeforeReplacing(const QString& fileName, bool& canOverWrite) const {
    if (mayReplaceUnasked(fileName))
        return;
    canOverWrite =
        Erori->Mesaj(QStringLiteral("Export"),
                     QStringLiteral("Fisierul %1 exista deja. Il inlocuim?")
                         .arg(QDir::toNativeSeparators(fileName)),
                     TErori::mbYes | TErori::mbNo, TErori::mtConfirmation) == TErori::mrYes;
}

} // namespace norvix::exporting
