#pragma once

#include "export/GridSource.h"
#include "export/core/mxExport.h"

#include <QHash>
#include <QObject>

#include <memory>

class QWidget;
class TErori;
class Tfrm_ProgressForm;
class Tfrm_Selection;

namespace norvix::platform {
class DataGrid;
}

namespace norvix::exporting {

// The export of what a grid shows, as the clerk runs it: the format dialog, the save dialog,
// the progress window and the opening of a document to view, over the pipeline of
// TmxCustomExport. Every failure is thrown on to the caller, with a message that names the
// file.
class TmxDBGridExport : public QObject, public TmxCustomExport {
    Q_OBJECT

public:
    // `messages` asks before a file is replaced.
    TmxDBGridExport(norvix::platform::DataGrid* grid, store::Query* listing, TErori& messages,
                    QWidget* owner);
    ~TmxDBGridExport() override;

    // The whole interactive export: the format dialog, the save dialog when a file is to be
    // chosen, then the export.
    void Execute();
    // Follows the dialog's choices as they are made: `sender` is the list or a radio button.
    void SelectionChanged(QObject* sender);

    Tfrm_Selection* selectionDialog() const { return selection_.get(); }
    Tfrm_ProgressForm* progressWindow() const { return progress_.get(); }

private:
    // The format as the written files remember it: an ExportType, or the workbook.
    int formatKey() const;
    // A file the clerk chose in the save dialog, which asked before naming an existing one,
    // or one this format wrote in this run. A file that another format wrote (the text and
    // the tab-separated text share their extension) is asked about.
    bool mayReplaceUnasked(const QString& fileName) const;
    void askBeforeReplacing(const QString& fileName, bool& canOverWrite) const;
    void chooseWorkbook(bool chosen);
    void noticeUnopened(const QString& fileName) const;

    TErori* const Erori;
    QWidget* owner_;
    std::unique_ptr<GridSource> source_;
    std::unique_ptr<Tfrm_Selection> selection_;
    std::unique_ptr<Tfrm_ProgressForm> progress_;
    QStringList chosenFiles_;
    QHash<QString, int> writtenFiles_; // by absolute path, the format that wrote it
    bool workbook_ = false;
};

} // namespace norvix::exporting
