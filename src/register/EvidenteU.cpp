/*
 * Shows the register of persons in a grid over the query Ox, with a panel that filters it and
 * buttons that add, change, delete and export. OpenRegister fills the localities, opens the
 * listing, filters it and stays in exec() until the window closes. Changes are made on the person
 * form AddOm and written through a second query, Sx; ShowListAgain then reopens Ox and finds the
 * person again by IDOM. FilterBusy is shared by the code that sets the selection controls and by
 * Filtreaza, where it also counts changes that arrive during a pass. Steps started from the
 * controls run inside reportingErrors.
 */
#include "EvidenteU.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "export/mxDBGridExport.h"
#include "platform/DateFormat.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/EntryValidator.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"
#include "register/CNPEdit.h"
#include "register/ModelAddAnaU.h"
#include "register/core/NextIdentifier.h"
#include "register/core/PersonId.h"
#include "register/core/PersonRecord.h"
#include "register/core/RegisterColumns.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/QueryModel.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using norvix::platform::DataGrid;
using norvix::platform::DatePicker;
using norvix::platform::EntryValidator;
using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;

using norvix::registering::Deceased;
using norvix::registering::PersonRecord;
namespace registering = norvix::registering;
using norvix::registering::RegisterColumn;
using norvix::registering::registerColumns;
using norvix::registering::Selection;
using norvix::store::Query;
using norvix::store::QueryModel;

namespace {

// Stands at index 0 of each list that can leave its criterion open. The code tests the index, not
// this text, so the item has to stay first.
const QString anyItem = QStringLiteral("* indiferent *");

// Handlers of waiting events run inside this call, including those of this window. Callers
// therefore set FilterBusy or suspend the views beforehand where a nested filter pass or refresh
// would disturb them.
void letMessagesRun() {
    QCoreApplication::processEvents();
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QDateEdit* datePicker(const char* name, QWidget* parent) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(norvix::platform::dates::format());
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    picker->setCalendarPopup(false);
    return picker;
}

QComboBox* dropDownList(const char* name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->addItems(items);
    return box;
}

// The buttons never take the focus; Alt with the underlined letter of a caption presses one
// from the keyboard, as "&Schimba parola" does in the administration window.
FlatSpeedButton* speedButton(const char* name, const QString& caption, QStyle::StandardPixmap icon,
                             QWidget* parent) {
    auto* button = new FlatSpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGlyphPlacement(FlatSpeedButton::GlyphPlacement::Left);
    button->setGlyph(parent->style()->standardIcon(icon).pixmap(16, 16));
    button->setColors(QColor(0xEC, 0xEC, 0xF4), QColor(0xC8, 0xD4, 0xF0), Qt::black);
    button->setBorderColor(QColor(0xA0, 0xA0, 0xB8));
    button->setMinimumHeight(28);
    return button;
}

} // namespace

// Ox keeps the listing open while Sx runs the inserts, updates and deletes; both are children of
// the dialog and go with it. The start window, the messages and the person form are only borrowed
// and must outlive this window.
TEvidente::TEvidente(TForm1& start, TErori& messages, TAddOm& personForm, QWidget* parent)
    : QDialog(parent)
    , Ox(new Query(this))
    , Sx(new Query(this))
    , Form1(&start)
    , Erori(&messages)
    , AddOm(&personForm) {
    setObjectName(QStringLiteral("Evidente"));
    setWindowTitle(QStringLiteral("Norvix"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1000, 620);
    Ox->setObjectName(QStringLiteral("Ox"));
    Sx->setObjectName(QStringLiteral("Sx"));
    // The listing stands on the same person when it is opened again after another program's
    // change, as after the register's own.
    Ox->setKeyField(QStringLiteral("IDOM"));
    connect(Ox, &Query::changedElsewhere, this,
            [this] { reportingErrors([this] { ShowChangesElsewhere(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new GradientPanel(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    header->setOrientation(Qt::Horizontal);
    header->setColors(QColor(0x1E, 0x2A, 0x5A), QColor(0x6A, 0x7F, 0xC0));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 6, 10, 6);
    auto* icon = new QLabel(header);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(24, 24));
    auto* title = boldLabel(QStringLiteral("Evidente populatiei"), header);
    title->setObjectName(QStringLiteral("HeaderTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
    headerLayout->addWidget(icon);
    headerLayout->addWidget(title);
    headerLayout->addStretch();
    layout->addWidget(header);

    buildGrid();
    layout->addWidget(SMDBGrid3, 1);
    // The export works on the grid and on Ox, so it can only be made after buildGrid has set
    // SMDBGrid3.
    Exp1 = new norvix::exporting::TmxDBGridExport(SMDBGrid3, Ox, messages, this);
    norvix::exporting::applyRegisterSettings(*Exp1);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 6, 8, 6);
    auto* selection = new QGroupBox(QStringLiteral("  Selectie  "), bottom);
    selection->setObjectName(QStringLiteral("GroupBox1"));
    buildSelectionPanel(selection);
    // The panel keeps its drawn size; a wider window widens the grid, not the fields.
    bottomLayout->addWidget(selection);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(buildButtonColumn());
    layout->addWidget(bottom);

    auto* footer = new QLabel(QStringLiteral("ESC - iesire"), this);
    footer->setObjectName(QStringLiteral("StatusBar1"));
    footer->setContentsMargins(8, 3, 8, 3);
    footer->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(footer);

    // Key preview: the window sees every key before the focused control.
    installEventFilter(this);
    // The list of children is taken once, nested ones included. It must stay after the panels are
    // built: a control created later would miss Escape and Enter handling.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Creation: the defaults of the date pickers, set once for the whole run.
    FilterBusy = 1;
    const QDate today = QDate::currentDate();
    // The pickers are already connected, so a changed date calls Filtreaza, which returns at once
    // because Ox is not open yet. The range covers the last twelve months; a run started on 29
    // February begins it on 28 February of the year before.
    DataN0->setDate(today.addMonths(-12));
    DataN1->setDate(today);
    DataD0->setDate(DataN0->date());
    DataD1->setDate(today);

    // Each control is chained to the one before it. The same chain serves Enter, since EnterTab
    // moves on with focusNextChild().
    const QList<QWidget*> tabOrder = {Nume,   Localit,  Sex,    DataNCombo, DataN0,
                                      DataN1, DecedatC, DataD0, DataD1,     SMDBGrid3};
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

TEvidente::~TEvidente() = default;

void TEvidente::buildGrid() {
    QList<QueryModel::Column> columns;
    // Model columns are appended in the order of registerColumns(), so a grid column number is
    // also an index into that list. SMDBGrid3TitleClick and the width loop below rely on this.
    for (const RegisterColumn& column : registerColumns()) {
        const bool remarks = QLatin1String(column.field) == QLatin1String("OBS");
        QueryModel::Column model;
        model.field = QLatin1String(column.field);
        model.title = QLatin1String(column.caption);
        model.alignment = column.alignment | Qt::AlignVCenter;
        model.titleAlignment = Qt::Alignment((remarks ? Qt::AlignLeft : Qt::AlignHCenter) |
                                             Qt::AlignVCenter | Qt::TextWordWrap);
        columns.append(model);
    }
    DataSource1 = new QueryModel(Ox, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setColumns(columns);

    SMDBGrid3 = new DataGrid(this);
    SMDBGrid3->setObjectName(QStringLiteral("SMDBGrid3"));
    SMDBGrid3->setModel(DataSource1);
    // A code or a date cut short is of no use to the clerk, so these columns widen when the
    // font is wider than the one the widths were drawn for.
    const QString code(13, QLatin1Char('0'));
    // The sample has two digits in both day and month, so a shorter day or month cannot make the
    // column too narrow.
    const QString date = QDate(2000, 12, 28).toString(norvix::platform::dates::format());
    const auto drawn = registerColumns();
    for (int i = 0; i < int(drawn.size()); ++i) {
        const QLatin1String field(drawn[i].field);
        const QString widest = field == QLatin1String("CNP") ? code
                               : field == QLatin1String("DATAN") || field == QLatin1String("DATAD")
                                   ? date
                                   : QString();
        // Columns with a drawn width of 0 or less are not fitted. For columns other than the code
        // and the two dates the sample text is empty.
        if (drawn[i].gridWidth > 0)
            SMDBGrid3->fitColumnWidth(i, drawn[i].gridWidth, widest);
    }

    connect(SMDBGrid3, &DataGrid::titleClicked, this,
            [this](int column) { reportingErrors([&] { SMDBGrid3TitleClick(column); }); });
    connect(SMDBGrid3, &DataGrid::rowActivated, this,
            [this] { reportingErrors([&] { LbSpeedButton1Click(); }); });
    // Grid and query follow each other: choosing a row moves Ox, and a move of Ox selects the row.
    // The second direction is silent while the views are suspended, so the grid does not jump
    // along while a listing is reopened and searched.
    connect(SMDBGrid3, &DataGrid::currentRowChanged, Ox, [this](int row) { Ox->moveTo(row); });
    connect(Ox, &Query::currentChanged, SMDBGrid3, [this](int row) {
        if (!Ox->viewsSuspended())
            SMDBGrid3->showCurrentRow(row);
    });
    // A view loses its current row when its model is reset, so the row is set again from the
    // position Ox holds.
    connect(DataSource1, &QAbstractItemModel::modelReset, SMDBGrid3,
            [this] { SMDBGrid3->showCurrentRow(Ox->position()); });
}

void TEvidente::buildSelectionPanel(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    Nume = new QLineEdit(panel);
    Nume->setObjectName(QStringLiteral("Nume"));
    Nume->setMaxLength(60);
    // Names are typed in capitals, as the person form stores them.
    Nume->setValidator(new EntryValidator(true, Nume));
    Localit = dropDownList("Localit", {anyItem}, panel);
    // currentSelection reads these items by position: 1 is male and 2 is female. A new item or
    // another order needs a change there too.
    Sex = dropDownList("Sex", {anyItem, QStringLiteral("barbatesc"), QStringLiteral("femeiesc")},
                       panel);
    DataNCombo = new QCheckBox(QStringLiteral("Indiferent"), panel);
    DataNCombo->setObjectName(QStringLiteral("DataNCombo"));
    DataNCombo->setChecked(true);
    DataN0 = datePicker("DataN0", panel);
    DataN1 = datePicker("DataN1", panel);
    // Position 1 means living and 2 deceased, again read by index in currentSelection.
    DecedatC = dropDownList(
        "DecedatC", {anyItem, QStringLiteral("In viata"), QStringLiteral("Decedat")}, panel);
    DataD0 = datePicker("DataD0", panel);
    DataD1 = datePicker("DataD1", panel);

    grid->addWidget(new QLabel(QStringLiteral("Nume si prenume"), panel), 0, 0);
    grid->addWidget(Nume, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Localitatea"), panel), 1, 0);
    grid->addWidget(Localit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sex"), panel), 1, 2);
    grid->addWidget(Sex, 1, 3);
    grid->addWidget(boldLabel(QStringLiteral("Data nasterii"), panel), 0, 4);
    grid->addWidget(DataNCombo, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("in intervalul"), panel), 1, 4);
    grid->addWidget(DataN0, 1, 5);
    grid->addWidget(DataN1, 1, 6);
    grid->addWidget(boldLabel(QStringLiteral("In viata / Decedat"), panel), 2, 0);
    grid->addWidget(DecedatC, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("decedat in perioada"), panel), 2, 4);
    grid->addWidget(DataD0, 2, 5);
    grid->addWidget(DataD1, 2, 6);

    LbSpeedButton5 = speedButton("LbSpeedButton5", QStringLiteral("Afiseaza &tot"),
                                 QStyle::SP_BrowserReload, panel);
    grid->addWidget(LbSpeedButton5, 2, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // One handler serves all the criteria, because each pass reads the whole panel afresh. The
    // text, list and date signals also fire when code changes a value, which is why such code sets
    // FilterBusy first. DataNCombo uses clicked, which setChecked does not emit.
    const auto filter = [this] {
        reportingErrors([this] { Filtreaza(); });
    };
    connect(Nume, &QLineEdit::textChanged, this, filter);
    for (QComboBox* box : {Localit, Sex, DecedatC})
        connect(box, &QComboBox::currentIndexChanged, this, filter);
    connect(DataNCombo, &QCheckBox::clicked, this, filter);
    for (QDateEdit* picker : {DataN0, DataN1, DataD0, DataD1})
        connect(picker, &QDateEdit::dateChanged, this, filter);
    connect(LbSpeedButton5, &QAbstractButton::clicked, this,
            [this] { reportingErrors([this] { ResetSelectii(); }); });
}

QWidget* TEvidente::buildButtonColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Persoane afisate"), column));
    TotalPers = boldLabel(QStringLiteral("0"), column);
    TotalPers->setObjectName(QStringLiteral("TotalPers"));
    TotalPers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalPers->setMinimumWidth(70);
    countRow->addWidget(TotalPers);
    layout->addLayout(countRow);

    BitBtn1 = speedButton("BitBtn1", QStringLiteral("&Adauga persoana"),
                          QStyle::SP_FileDialogNewFolder, column);
    LbSpeedButton1 = speedButton("LbSpeedButton1", QStringLiteral("&Modifica persoana"),
                                 QStyle::SP_FileDialogContentsView, column);
    LbSpeedButton2 = speedButton("LbSpeedButton2", QStringLiteral("&Sterge persoana"),
                                 QStyle::SP_TrashIcon, column);
    LbSpeedButton3 = speedButton("LbSpeedButton3", QStringLiteral("&Exporta in excel"),
                                 QStyle::SP_DialogSaveButton, column);
    LbSpeedButton4 = speedButton("LbSpeedButton4", QStringLiteral("&Inchide"),
                                 QStyle::SP_DialogCloseButton, column);
    QFont bold = LbSpeedButton4->font();
    bold.setBold(true);
    LbSpeedButton4->setFont(bold);

    layout->addWidget(BitBtn1);
    layout->addWidget(LbSpeedButton1);
    layout->addWidget(LbSpeedButton2);
    layout->addSpacing(10);
    layout->addWidget(LbSpeedButton3);
    layout->addWidget(LbSpeedButton4);
    layout->addStretch();
    column->setMinimumWidth(190);

    // Pairs each button with its method so that a single loop can wrap all five in
    // reportingErrors. The lambda copies the method pointer, since this array is gone by the time
    // a button is clicked.
    const std::pair<FlatSpeedButton*, void (TEvidente::*)()> handlers[] = {
        {BitBtn1, &TEvidente::BitBtn1Click},
        {LbSpeedButton1, &TEvidente::LbSpeedButton1Click},
        {LbSpeedButton2, &TEvidente::LbSpeedButton2Click},
        {LbSpeedButton3, &TEvidente::LbSpeedButton3Click},
        {LbSpeedButton4, &TEvidente::LbSpeedButton4Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QAbstractButton::clicked, this,
                [this, handler = handler] { reportingErrors([&] { (this->*handler)(); }); });
    return column;
}

// Runs a step and hands whatever it throws to the application's report. Qt does not carry
// exceptions through its event delivery, so a handler that can fail has to be stopped here, before
// control returns to Qt. A failed step is abandoned at the point of the throw; only its scope
// guards still run.
template <typename Step> void TEvidente::reportingErrors(Step&& step) {
    try {
        step();
    } catch (...) {
        norvix::platform::Application::reportCurrentException();
    }
}

QString TEvidente::PersonTablePath() const {
    // The path is built from DataFolder at each call, so nothing here has to be renewed if that
    // folder changes.
    return norvix::store::persontable::path(Form1->DataFolder);
}

QString TEvidente::quotedTable() const {
    return norvix::store::persontable::quotedPath(PersonTablePath());
}

// Clearing and refilling the box changes its current index and so signals the filter. Callers set
// FilterBusy before calling this.
void TEvidente::fillLocalities() {
    Localit->clear();
    Localit->addItem(anyItem);
    Form1->FillDistinctValues(Localit, PersonTablePath(), QStringLiteral("LOCALIT"));
}

// Rereads the localities without losing the clerk's choice. Signals from the box meanwhile only
// raise FilterBusy while the listing is open, and the guard then drops them: the choice is the
// same afterwards, so no new pass is needed.
void TEvidente::ReadLocalitiesAgain() {
    FilterBusy = 1;
    const auto idle = qScopeGuard([this] { FilterBusy = 0; });
    const int chosen = Localit->currentIndex();
    const QString kept = chosen > 0 ? Localit->currentText() : QString();
    fillLocalities();
    if (kept.isEmpty()) {
        Localit->setCurrentIndex(0);
        return;
    }
    // The whole text has to match, case included, so a locality that differs only in its capitals
    // is not taken for the chosen one.
    int item = Localit->findText(kept, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A locality that no person holds any longer stays chosen, so that the list does not
    // widen to everyone under the clerk's eyes; the next opening leaves it out.
    if (item < 0) {
        // Keeps the old position where possible: if item 5 was chosen and the new list has only 4
        // items, the locality is inserted at 4, at the end.
        item = std::min(chosen, Localit->count());
        Localit->insertItem(item, kept);
    }
    Localit->setCurrentIndex(item);
}

// Runs one whole visit to the register, from filling the localities to closing the listing. The
// window object lives on between visits, so the name, the sex, the dates and the other criteria
// are still as the clerk left them; only the locality goes back to its first item.
void TEvidente::OpenRegister() {
    FilterBusy = 1;
    fillLocalities();
    Localit->setCurrentIndex(0);
    letMessagesRun();
    FilterBusy = 0;

    Ox->close();
    // The query still holds the lines of the previous opening, perhaps with another sort order,
    // and adding without clearing would append a second statement to them.
    Ox->clearLines();
    Ox->addLine(QStringLiteral("SELECT *"));
    Ox->addLine(QStringLiteral("FROM ") + quotedTable());
    // This is the third line, index 2. SMDBGrid3TitleClick replaces the line by that index, so the
    // statement must keep its three-line form.
    Ox->addLine(QStringLiteral("ORDER BY ") +
                norvix::registering::listingOrder(QStringLiteral("NUMEP")));
    Ox->open();
    letMessagesRun();

    // Applies the criteria kept from the previous visit before the window appears, and sets the
    // count.
    Filtreaza();
    letMessagesRun();
    centreOnDesktop();
    // Closes the listing however exec() ends, an exception included. While Ox is closed, Filtreaza
    // and ShowChangesElsewhere return without doing anything to it.
    const auto closeListing = qScopeGuard([this] { Ox->close(); });
    exec();
}

void TEvidente::centreOnDesktop() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window larger than the screen would put its title bar out of reach.
    const QSize frame = frameGeometry().size() - size();
    // The frame is taken off the available area first. On an area of 800 by 560 with a frame of 16
    // by 39, a window of 1000 by 620 shrinks to 784 by 521; on a larger screen it keeps its size.
    resize(size().boundedTo(area.size() - frame));
    // Read again after the resize, so that the final outer size is centred and not the earlier
    // one.
    QRect window = frameGeometry();
    window.moveCenter(area.center());
    move(window.topLeft());
}

// Turns the panel into a Selection. A list at index 0 leaves its field as constructed, meaning no
// restriction. The four dates are filled in regardless, with anyBirthDate and deceased beside them
// for filterTerms to judge by.
Selection TEvidente::currentSelection() const {
    Selection selection;
    selection.name = Nume->text();
    if (Localit->currentIndex() > 0)
        selection.locality = Localit->currentText();
    if (Sex->currentIndex() > 0)
        selection.sex =
            Sex->currentIndex() == 1 ? registering::Sex::Male : registering::Sex::Female;
    selection.anyBirthDate = DataNCombo->isChecked();
    selection.bornFrom = DataN0->date();
    selection.bornTo = DataN1->date();
    if (DecedatC->currentIndex() > 0)
        selection.deceased = DecedatC->currentIndex() == 1 ? Deceased::No : Deceased::Yes;
    selection.diedFrom = DataD0->date();
    selection.diedTo = DataD1->date();
    return selection;
}

void TEvidente::applySelection() {
    const QString text =
        TForm1::JoinFilterTerms(norvix::registering::filterTerms(currentSelection()));
    if (!text.isEmpty()) {
        // The text is set before the filter is switched on, and in the other branch the filter is
        // switched off before the text is cleared. The filter is thus never on with an empty text.
        Ox->setFilterText(text);
        Ox->setFiltered(true);
    } else {
        Ox->setFiltered(false);
        Ox->setFilterText(QString());
    }
}

void TEvidente::showCount() {
    TotalPers->setText(QString::number(Ox->count()));
}

// Applies the selection with at most one pass at a time. A pass raises FilterBusy from 0 to 1;
// changes that arrive while it lets messages run raise it further and return. If three letters are
// typed during a pass, the counter ends at 4 and the loop makes one more pass, not three, which
// reads the panel in its latest state.
void TEvidente::Filtreaza() {
    for (;;) {
        // Tested again on each round, because the messages let through during a pass may have
        // closed the listing.
        if (!Ox->isOpen()) {
            FilterBusy = 0;
            return;
        }
        // When other code holds FilterBusy at 1, a call also ends here. That code sets the counter
        // back to 0 itself, so no pass follows from its changes.
        if (++FilterBusy > 1)
            return; // a pass is running; it makes one more when it ends

        // A failing pass still leaves the register ready to filter at the next change.
        auto idle = qScopeGuard([this] { FilterBusy = 0; });
        applySelection();
        letMessagesRun();
        showCount();
        emit filterApplied();
        letMessagesRun();
        // From here the counter is still needed to tell whether a change came in, so the guard
        // must not clear it; it is set to 0 by hand after being read.
        idle.dismiss();

        const bool changedMeanwhile = FilterBusy > 1;
        FilterBusy = 0;
        if (!changedMeanwhile)
            return;
    }
}

// Puts the criteria back to no restriction and shows everyone, keeping the current person.
// FilterBusy stops each changed control from starting a pass of its own; the filter is removed
// once, directly. The four date pickers keep their dates.
void TEvidente::ResetSelectii() {
    FilterBusy = 1;
    const auto idle = qScopeGuard([this] { FilterBusy = 0; });
    Nume->clear();
    Localit->setCurrentIndex(0);
    Sex->setCurrentIndex(0);
    DecedatC->setCurrentIndex(0);
    DataNCombo->setChecked(true);

    // Read before the filter changes, while Ox still stands on the person. An empty listing has no
    // person to return to.
    const QString current = Ox->isEmpty() ? QString() : Ox->text(QStringLiteral("IDOM"));
    Ox->suspendViews();
    {
        // The inner block ends the suspension before the count is shown, so the grid is brought up
        // to date first, also if a step inside throws.
        const auto resume = qScopeGuard([this] { Ox->resumeViews(); });
        Ox->setFiltered(false);
        Ox->setFilterText(QString());
        letMessagesRun();
        if (!current.isEmpty())
            Ox->locate(QStringLiteral("IDOM"), current);
    }
    letMessagesRun();
    showCount();
}

// Sorts the listing by the clicked column while staying on the same person. A column number
// outside registerColumns() or an empty listing is ignored.
void TEvidente::SMDBGrid3TitleClick(int column) {
    if (column < 0 || column >= int(registerColumns().size()) || Ox->isEmpty())
        return;
    // Must be read before close(), as the current row is gone afterwards.
    const QString current = Ox->text(QStringLiteral("IDOM"));
    Ox->suspendViews();
    const auto resume = qScopeGuard([this] { Ox->resumeViews(); });
    Ox->close();
    // Only the ORDER BY line is replaced; the first two lines, with the table, stay as
    // OpenRegister wrote them.
    Ox->setLine(2, QStringLiteral("ORDER BY ") + norvix::registering::listingOrder(QLatin1String(
                                                     registerColumns()[column].field)));
    Ox->open();
    letMessagesRun();
    Ox->locate(QStringLiteral("IDOM"), current);
}

// Reopens the listing after a write so that it shows the stored state. standOn is the IDOM to
// return to; an empty one leaves the position to the reopened query.
void TEvidente::ShowListAgain(const QString& standOn) {
    // A locality stored for the first time is offered at once.
    ReadLocalitiesAgain();
    Ox->suspendViews();
    // Runs also when reopening throws: the count is set and the views are resumed, without which
    // the grid would no longer follow the query.
    const auto resume = qScopeGuard([this] {
        showCount();
        Ox->resumeViews();
    });
    Ox->close();
    Ox->open();
    letMessagesRun();
    if (!standOn.isEmpty())
        Ox->locate(QStringLiteral("IDOM"), standOn);
}

void TEvidente::ShowChangesElsewhere() {
    // Not in the middle of a pass of the filter, an export or a reopening of the register's
    // own: those end by showing the list again, or tell the change once more when they end.
    if (!Ox->isOpen() || FilterBusy > 0 || Ox->viewsSuspended())
        return;
    // The count is rewritten only when the refresh reports a change; otherwise the listing, the
    // position and the count stay as they are.
    if (Ox->refreshIfChanged())
        showCount();
}

// Collects the form's fields into a record for both adding and changing. The deceased field is
// left to the callers, which read it differently: adding goes by the chosen index, changing by the
// text shown. A date of death is taken only when the first item, not deceased, is not the one
// chosen.
PersonRecord TEvidente::personOnForm(qlonglong id) {
    PersonRecord person;
    person.id = id;
    person.name = AddOm->Nume->text();
    person.father = AddOm->Tata->text();
    person.mother = AddOm->Mama->text();
    person.address = AddOm->Adresa->text();
    person.locality = AddOm->Localit->currentText();
    person.code = AddOm->CNP->text();
    person.sex =
        AddOm->Sex->currentIndex() == 0 ? registering::Sex::Male : registering::Sex::Female;
    person.born = AddOm->DataN->shownDate();
    if (AddOm->Decedat->currentIndex() != 0)
        person.died = AddOm->DataD->date();
    person.remarks = TForm1::MemoText(AddOm->Obs);
    return person;
}

void TEvidente::BitBtn1Click() {
    // The form is shared by adding and changing, so it has to be emptied of the previous person
    // first.
    AddOm->ResetFields();
    if (!AddOm->EditModal(QStringLiteral("Adaugare persoana")))
        return;
    // The identifier is taken and the row inserted under the table's write lock, so that
    // another program adding a person meanwhile never gets the same one.
    PersonRecord person = personOnForm(0);
    person.deceased = AddOm->Decedat->currentIndex() == 0 ? Deceased::No : Deceased::Yes;
    // The record went in with 0 as a provisional identifier; the one returned here is the person's
    // own and is used to stand on the new row.
    const qlonglong id =
        registering::addPerson(*Sx, Form1->SettingsFilePath(), PersonTablePath(), person);
    letMessagesRun();
    ShowListAgain(QString::number(id));
}

// Returns the IDOM of the current row, or nothing after showing the given refusal. Callers only
// need to return when they get nothing, since the clerk has been told.
std::optional<qlonglong> TEvidente::currentPersonId(const QString& refusal) {
    const std::optional<qlonglong> id =
        norvix::registering::personId(Ox->text(QStringLiteral("IDOM")));
    if (!id)
        Form1->ShowProblem(refusal, SMDBGrid3);
    return id;
}

// Loads the current person into the form, lets the clerk edit and writes the result. Cancelling
// the form leaves the table untouched. The button, an activated row and Enter in the grid all lead
// here.
void TEvidente::LbSpeedButton1Click() {
    if (Ox->isEmpty()) {
        Form1->ShowProblem(QStringLiteral("ALegeti mai inati o persoana!"), SMDBGrid3);
        return;
    }
    const std::optional<qlonglong> id = currentPersonId(
        QStringLiteral("Persoana nu are un identificator (IDOM) si nu poate fi modificata!"));
    if (!id)
        return;
    // Needed even though most fields are overwritten below: the remarks are set only when the
    // person has some, so an earlier person's remarks would otherwise remain.
    AddOm->ResetFields();
    AddOm->PersonId = *id;
    const auto field = [this](const char* name) {
        return Ox->text(QLatin1String(name));
    };

    AddOm->Nume->setText(field("NUMEP"));
    AddOm->Tata->setText(field("TATA"));
    AddOm->Mama->setText(field("MAMA"));
    AddOm->Adresa->setText(field("ADRESA"));
    TForm1::SelectComboItem(AddOm->Localit, field("LOCALIT"));
    // The code goes in before the sex and the birth date. In the reverse order, what the form
    // derives from the code would replace the stored values.
    AddOm->CNP->setText(field("CNP"));
    letMessagesRun();
    // The stored sex and birth date stand over what the code derived.
    AddOm->Sex->setCurrentIndex(registering::sexOfCode(field("SEX")) == registering::Sex::Male ? 0
                                                                                               : 1);
    // Nor does a person without a birth date get one: neither the code's nor the picker's.
    const QDate born = Ox->date(QStringLiteral("DATAN"));
    if (born.isValid())
        AddOm->DataN->setDate(born);
    else
        AddOm->DataN->clearDate();
    TForm1::SelectComboItem(AddOm->Decedat, field("DECEDAT"));
    const QDate died = Ox->date(QStringLiteral("DATAD"));
    // A missing date of death, or one not later than 30 December 1899, is shown as yesterday. For
    // a living person that is only a proposal in the picker: personOnForm takes no date while the
    // first item is chosen.
    AddOm->DataD->setDate(
        died.isValid() && died > QDate(1899, 12, 30) ? died : QDate::currentDate().addDays(-1));
    const QString remarks = field("OBS");
    if (!remarks.isEmpty())
        AddOm->Obs->setPlainText(remarks);

    if (!AddOm->EditModal(QStringLiteral("Modificare persoana")))
        return;

    // Uses the identifier read before the form opened, not the row Ox stands on now, which may
    // have moved while the form was open.
    PersonRecord person = personOnForm(*id);
    // What the box shows: "NU", "DA", or nothing when the stored value was neither.
    person.deceased = registering::deceasedOfCode(AddOm->Decedat->currentText());
    registering::prepareUpdate(*Sx, PersonTablePath(), person);
    Sx->execute();
    letMessagesRun();
    ShowListAgain(QString::number(*id));
}

// Deletes the current person after a confirmation. The statement is prepared and the neighbouring
// row found first; only then is the deletion carried out and the list reopened.
void TEvidente::LbSpeedButton2Click() {
    if (Ox->isEmpty()) {
        Form1->ShowProblem(QStringLiteral("Nu aveti ce sterge!"), SMDBGrid3);
        return;
    }
    const std::optional<qlonglong> id = currentPersonId(
        QStringLiteral("Persoana nu are un identificator (IDOM) si nu poate fi stearsa!"));
    if (!id)
        return;
    if (Erori->Mesaj(
            QStringLiteral("Sterge persoana"),
            QStringLiteral("Doriti sa stergem pe %1?").arg(Ox->text(QStringLiteral("NUMEP"))),
            TErori::mbYes | TErori::mbNo, TErori::mtConfirmation) != TErori::mrYes)
        return;

    registering::prepareDelete(*Sx, PersonTablePath(), *id);

    // Afterwards the list stands on the row before the deleted one, or after it when it was
    // the first; on nothing when it was the only one.
    const int deleted = Ox->position();
    // The neighbour is looked up before the deletion, while the rows are still there. From row 2
    // this moves to row 1. From row 0 it stays at 0, so next() tries row 1; with a single row both
    // moves leave the position at 0 and standOn stays empty.
    Ox->prior();
    if (Ox->position() == deleted)
        Ox->next();
    const QString standOn =
        Ox->position() == deleted ? QString() : Ox->text(QStringLiteral("IDOM"));

    Sx->execute();
    letMessagesRun();
    ShowListAgain(standOn);
}

void TEvidente::LbSpeedButton3Click() {
    Exp1->Execute();
}

void TEvidente::LbSpeedButton4Click() {
    // Closing ends the exec() in OpenRegister, whose guard then closes the listing.
    close();
}

// Returns true when the key was used up, as do EnterTab and SMDBGrid3KeyDown, so eventFilter can
// pass the result straight on.
bool TEvidente::FormKeyDown(int key) {
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TEvidente::EnterTab(QWidget* control, int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The check box and the grid are absent on purpose of the test below: Enter on either is not
    // turned into a step to the next control by this method.
    const QList<QWidget*> entering = {Nume, Localit, Sex, DataN0, DataN1, DecedatC, DataD0, DataD1};
    if (!entering.contains(control))
        return false;
    // As after Tab: the style then marks the focused control, also a list or a check box.
    setAttribute(Qt::WA_KeyboardFocusChange);
    focusNextChild();
    return true;
}

bool TEvidente::SMDBGrid3KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The return value below consumes the key, so the grid does not also act on the same press and
    // open the form a second time.
    reportingErrors([this] { LbSpeedButton1Click(); });
    return true;
}

bool TEvidente::event(QEvent* event) {
    // A clerk who comes back to the register sees what other programs wrote meanwhile.
    if (event->type() == QEvent::WindowActivate)
        reportingErrors([this] { ShowChangesElsewhere(); });
    return QDialog::event(event);
}

// Looks at key presses before the control they are meant for: Escape first, wherever the focus is,
// then Enter in the grid, then Enter in an entry field. Enter in Nume passes the first two tests
// and moves the focus to Localit; a letter passes all of them and reaches the field as usual.
bool TEvidente::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (FormKeyDown(key))
        return true;
    // Both the grid and its viewport carry this filter, so both are compared; either may be the
    // object that receives the key.
    if (watched == SMDBGrid3 || watched == SMDBGrid3->viewport())
        return SMDBGrid3KeyDown(key);
    if (auto* control = qobject_cast<QWidget*>(watched))
        return EnterTab(control, key);
    return false;
}
