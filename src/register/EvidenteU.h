#pragma once

#include "register/core/RegisterFilter.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TAddOm;
class TErori;
class TForm1;

namespace norvix::store {
class Query;
class QueryModel;
} // namespace norvix::store

namespace norvix::exporting {
class TmxDBGridExport;
}

namespace norvix::platform {
class DataGrid;
class FlatSpeedButton;
} // namespace norvix::platform

// The register: the persons of the person table in a grid, narrowed by the selection panel,
// sorted by a click on a column title, with the count of the persons shown.
class TEvidente : public QDialog {
    Q_OBJECT

public:
    // `start` holds the data folder and the shared routines, `messages` asks and tells,
    // `personForm` takes the entries of a person added or modified.
    TEvidente(TForm1& start, TErori& messages, TAddOm& personForm, QWidget* parent = nullptr);
    ~TEvidente() override;

    // Prepares and shows the register modally; returns when it has been closed.
    void OpenRegister();

    void Filtreaza();
    void ResetSelectii();
    void SMDBGrid3TitleClick(int column);

    void BitBtn1Click();        // add a person
    void LbSpeedButton1Click(); // modify the current person
    void LbSpeedButton2Click(); // delete the current person
    void LbSpeedButton3Click(); // export the shown list
    void LbSpeedButton4Click(); // close

    // The listing and the statements of the person operations.
    norvix::store::Query* Ox = nullptr;
    norvix::store::Query* Sx = nullptr;
    // Re-entrancy of Filtreaza: 0 idle, 1 running, more: changes arrived meanwhile.
    int FilterBusy = 0;

    QLineEdit* Nume = nullptr;
    QComboBox* Localit = nullptr;
    QComboBox* Sex = nullptr;
    QCheckBox* DataNCombo = nullptr;
    QDateEdit* DataN0 = nullptr;
    QDateEdit* DataN1 = nullptr;
    QComboBox* DecedatC = nullptr;
    QDateEdit* DataD0 = nullptr;
    QDateEdit* DataD1 = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton5 = nullptr; // "Afiseaza tot"
    QLabel* TotalPers = nullptr;
    norvix::platform::FlatSpeedButton* BitBtn1 = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton1 = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton2 = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton3 = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton4 = nullptr;
    norvix::platform::DataGrid* SMDBGrid3 = nullptr;
    norvix::store::QueryModel* DataSource1 = nullptr;
    // The export of the shown list, with the register's settings.
    norvix::exporting::TmxDBGridExport* Exp1 = nullptr;

    // The person table: the data folder's Om.dbf.
    QString PersonTablePath() const;

signals:
    // After each pass of Filtreaza, once the count is shown.
    void filterApplied();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table as every statement names it: its path in double quotes, a quote in it doubled.
    QString quotedTable() const;
    void buildSelectionPanel(QWidget* panel);
    QWidget* buildButtonColumn();
    void buildGrid();
    void centreOnDesktop();
    norvix::registering::Selection currentSelection() const;
    // The locality list: "* indiferent *" and the table's localities.
    void fillLocalities();
    // After a write: the table's localities again, the clerk's choice kept.
    void ReadLocalitiesAgain();
    // Reopens the listing with its order and filter and stands on the person `standOn`.
    void ShowListAgain(const QString& standOn);
    // The person as the form holds it, under `id`, for the insert and the update; the death
    // code is left to each, as they read it differently.
    norvix::registering::PersonRecord personOnForm(qlonglong id);
    // Opens the listing again, on the same person, when another program changed the table.
    void ShowChangesElsewhere();
    // The current person's identifier; a row without a whole-number IDOM is refused at the
    // grid with `refusal`, since a statement could not address it alone.
    std::optional<qlonglong> currentPersonId(const QString& refusal);
    void applySelection();
    void showCount();
    // Runs `step` and hands an error to the general error report: the register catches no
    // error of the engine, but a change handler must not let one escape into the control.
    template <typename Step> void reportingErrors(Step&& step);

    bool FormKeyDown(int key);
    bool EnterTab(QWidget* control, int key);
    bool SMDBGrid3KeyDown(int key);

    TForm1* const Form1;
    TErori* const Erori;
    TAddOm* const AddOm;
};
