/*
 * Builds and runs the modal form in which one person's entries are typed, checked and then
 * accepted or dropped. ResetFields puts the form in its starting state, so the entries of a stored
 * person have to be filled in after it; EditModal then shows the form and tells whether it was
 * accepted. The accepted values stay in the fields for the caller to read. While the form is open,
 * a change of the code in CNP sets Sex and DataN, and Enter and Escape pressed in a field pass
 * through eventFilter first. LbSpeedButton1Click is the one place that sets Saved to true, after
 * its checks have passed.
 */
#include "ModelAddAnaU.h"

#include "CNPEdit.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/CodePage.h"
#include "platform/DateFormat.h"
#include "platform/widgets/CompletionEnter.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/EntryValidator.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"
#include "platform/widgets/KeyCodes.h"
#include "register/core/CnpCode.h"
#include "register/core/CodeHolders.h"
#include "register/core/EntryText.h"
#include "register/core/PersonRecord.h"
#include "store/PersonTable.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using norvix::registering::CnpCode;

using norvix::platform::DatePicker;
using norvix::platform::EntryValidator;
using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;
using norvix::platform::isLineBreak;

namespace persontable = norvix::store::persontable;

namespace {

// The remarks memo. Its lines are stored on one line, a typed line break as a blank, so the
// limit counts the characters as they will be stored; what would not fit, or what the code
// page cannot hold, is refused at the door instead of being cut or replaced on save.
class RemarksEdit : public QPlainTextEdit {
public:
    explicit RemarksEdit(QWidget* parent)
        : QPlainTextEdit(parent) {}

protected:
    // Tests a key before the base class inserts it. Backspace, arrows and control combinations
    // carry no text or an unprintable one, so they skip the test and still work when the memo is
    // full. A refused key is marked as accepted, which keeps it from travelling on to the dialog.
    void keyPressEvent(QKeyEvent* event) override {
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The event text of Enter is a carriage return, while toPlainText() separates lines with a
        // line feed, so the trial text gets the line feed.
        const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
        if ((lineBreak || (!typed.isEmpty() && typed.at(0).isPrint())) && !fits(typed)) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    // Takes pasted and dropped text. One character the code page cannot hold refuses the whole
    // text, while a text that is merely too long is shortened to what fits.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source->hasText())
            return;
        QString text = source->text();
        // With the carriage returns gone, a Windows line end counts as one break instead of two
        // characters.
        text.remove(QLatin1Char('\r'));
        for (QChar c : text)
            if (!isLineBreak(c) && !norvix::platform::codepage::canEncode(c))
                return;
        // The prefix grows by one character until the next one would not fit. With room for three
        // more plain characters, "abcde" stops at end = 3 and "abc" is inserted.
        qsizetype end = 0;
        while (end < text.size() && fits(text.left(end + 1)))
            ++end;
        textCursor().insertText(text.left(end));
        ensureCursorVisible();
    }

    // Composed text arrives here and not as a key press, so it needs its own test. A commit that
    // does not fit is dropped whole, but the preedit text and its attributes are still passed on,
    // so the control keeps following the composition.
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty() && !fits(event->commitString())) {
            QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
            QPlainTextEdit::inputMethodEvent(&withoutCommit);
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

private:
    // Whether the remarks, with `typed` in place of the selection, still fit the table.
    bool fits(const QString& typed) const {
        for (QChar c : typed)
            if (!isLineBreak(c) && !norvix::platform::codepage::canEncode(c))
                return false;
        // The test works on a copy of the text with the selection already replaced, so selected
        // characters give their room back: in a full memo, five selected letters can still be
        // replaced by five others. Cursor positions serve as string indexes because a line end
        // counts as one character in both.
        const QTextCursor cursor = textCursor();
        QString text = toPlainText();
        text.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                     typed);
        return norvix::registering::memoText(text).size() <= persontable::obsLength;
    }
};

// `width` is the length of the table column. QLineEdit applies it to typed text and also cuts
// longer text set by the program.
QLineEdit* makeLineEdit(const char* name, int width, bool capitals, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(width);
    edit->setValidator(new EntryValidator(capitals, edit));
    return edit;
}

QComboBox* makeList(const char* name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

DatePicker* makeDate(const char* name, QWidget* parent) {
    auto* date = new DatePicker(parent);
    date->setObjectName(QLatin1String(name));
    date->setDisplayFormat(norvix::platform::dates::format());
    date->setCalendarPopup(false);
    // The default range starts in 1752: an older stored date would be moved on save.
    date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    return date;
}

QLabel* makeLabel(const QString& text, bool bold, bool indented, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    if (indented)
        label->setIndent(18);
    return label;
}

} // namespace

// Both references are kept as pointers, so the two objects must outlive the form. The widgets
// belong to their Qt parents and are not deleted by hand.
TAddOm::TAddOm(TForm1& start, TErori& messages, QWidget* parent)
    : QDialog(parent)
    , Form1(&start)
    , Erori(&messages) {
    setObjectName(QStringLiteral("AddOm"));
    setWindowTitle(QStringLiteral("Norvix"));
    // CustomizeWindowHint switches off the default title bar hints, so each wanted part has to be
    // named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The window takes the size its layout asks for and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new GradientPanel(this);
    header->setObjectName(QStringLiteral("GradientPanel1"));
    header->setColors(QColor(0x3A, 0x4A, 0x8C), QColor(0x1E, 0x27, 0x52));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    Label2 = new QLabel(header);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont titleFont = Label2->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    Label2->setFont(titleFont);
    QPalette titlePalette = Label2->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(titlePalette);
    headerLayout->addWidget(Label2);
    outer->addWidget(header);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    outer->addWidget(body);

    Nume = makeLineEdit("Nume", persontable::numepLength, true, body);
    Tata = makeLineEdit("Tata", persontable::parentLength, true, body);
    Mama = makeLineEdit("Mama", persontable::parentLength, true, body);
    Adresa = makeLineEdit("Adresa", persontable::adresaLength, false, body);

    Localit = new QComboBox(body);
    Localit->setObjectName(QStringLiteral("Localit"));
    // This has to come first: a combo box that is not editable has no line edit and no completer,
    // and the calls below use both.
    Localit->setEditable(true);
    // A new locality typed here stays in the edit field and is not added to the list by Enter.
    Localit->setInsertPolicy(QComboBox::NoInsert);
    Localit->lineEdit()->setMaxLength(persontable::localitLength);
    Localit->setValidator(new EntryValidator(true, Localit));
    // The list offers the localities that begin with what is typed, but only a pick takes one:
    // an inline completion turned a new "VALE" into the existing "VALEA" at Enter.
    Localit->completer()->setCompletionMode(QCompleter::PopupCompletion);
    passEnterThroughCompletion(Localit);

    CNP = new TCNPEdit(body);
    CNP->setObjectName(QStringLiteral("CNP"));
    CNP->setAcceptGol(false);

    // The order matters: CNPChange selects by index, 0 for the first entry and 1 for the second.
    Sex = makeList("Sex", {QStringLiteral("MASCULIN"), QStringLiteral("FEMININ")}, body);
    DataN = makeDate("DataN", body);
    DataN->allowEmpty(QDate::currentDate().addMonths(-420));
    // The stored codes themselves: the register writes what the list shows.
    Decedat = makeList("Decedat",
                       {norvix::registering::storedCode(norvix::registering::Deceased::No),
                        norvix::registering::storedCode(norvix::registering::Deceased::Yes)},
                       body);
    DataD = makeDate("DataD", body);

    Obs = new RemarksEdit(body);
    Obs->setObjectName(QStringLiteral("Obs"));
    Obs->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Obs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of inserting a tab character; Enter stays a line break here, as
    // eventFilter exempts this field.
    Obs->setTabChangesFocus(true);
    Obs->setFixedHeight(Obs->fontMetrics().lineSpacing() * 4 + 12);

    // Widths are measured in the font of the fields, so they grow with it.
    const QFontMetrics metrics(Nume->font());
    const int wide = metrics.horizontalAdvance(QLatin1Char('W')) * 26;
    for (QWidget* field : QList<QWidget*>{Nume, Adresa, Obs})
        field->setMinimumWidth(wide);
    const int narrow = metrics.horizontalAdvance(QStringLiteral("0000000000000")) + 24;
    for (QWidget* field : QList<QWidget*>{CNP, Sex, DataN, Decedat, DataD})
        field->setFixedWidth(narrow);
    Tata->setMaximumWidth(wide * 2 / 3);
    Mama->setMaximumWidth(wide * 2 / 3);
    // Equal maximum and minimum fix the width, so a long locality in the list cannot widen the
    // form.
    Localit->setMaximumWidth(wide * 2 / 3);
    Localit->setMinimumWidth(wide * 2 / 3);

    struct Row {
        const char* label;
        bool bold;
        bool indented;
        QWidget* field;
    };
    // The order of the entries gives both the grid rows and the tab order. The fields must exist
    // by now, since the pointers are copied into the array.
    const Row rows[] = {
        {"Nume si prenume", true, false, Nume},
        {"Tatal", false, true, Tata},
        {"Mama", false, true, Mama},
        {"Adresa", false, false, Adresa},
        {"Localitatea", false, false, Localit},
        {"C.N.P.", true, false, CNP},
        {"Sex", false, true, Sex},
        {"Data nasterii", false, true, DataN},
        {"Decedat", false, false, Decedat},
        {"Data decesului", false, false, DataD},
        {"Observatii", true, false, Obs},
    };
    int row = 0;
    QWidget* previous = nullptr;
    for (const Row& entry : rows) {
        QLabel* label = makeLabel(QString::fromUtf8(entry.label), entry.bold, entry.indented, body);
        label->setBuddy(entry.field);
        const Qt::Alignment top = entry.field == Obs ? Qt::AlignTop : Qt::AlignVCenter;
        grid->addWidget(label, row, 0, Qt::AlignLeft | top);
        grid->addWidget(entry.field, row, 1, Qt::AlignLeft);
        if (previous)
            setTabOrder(previous, entry.field);
        previous = entry.field;
        // A field left out of the table above would miss this filter, and with it the Enter and
        // Escape handling.
        entry.field->installEventFilter(this);
        ++row;
    }

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("ButtonBar"));
    // Without this a plain child widget does not paint the darker background set in its palette.
    buttons->setAutoFillBackground(true);
    QPalette barPalette = buttons->palette();
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Window).darker(106));
    buttons->setPalette(barPalette);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(12, 6, 12, 6);
    LbSpeedButton1 = new FlatSpeedButton(QStringLiteral("Memoreaza"), buttons);
    LbSpeedButton1->setObjectName(QStringLiteral("LbSpeedButton1"));
    BitBtn1 = new FlatSpeedButton(QStringLiteral("Renunt"), buttons);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    const QColor face(0xF4, 0xF4, 0xF8);
    const QColor hover(0xD6, 0xDE, 0xF5);
    const QColor border(0x8A, 0x94, 0xB8);
    const int glyph = style()->pixelMetric(QStyle::PM_SmallIconSize);
    LbSpeedButton1->setGlyph(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(glyph));
    BitBtn1->setGlyph(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(glyph));
    for (FlatSpeedButton* button : {LbSpeedButton1, BitBtn1}) {
        button->setGlyphPlacement(FlatSpeedButton::GlyphPlacement::Left);
        button->setColors(face, hover, Qt::black);
        button->setBorderColor(border);
        button->setMinimumWidth(110);
    }
    buttonLayout->addWidget(LbSpeedButton1);
    buttonLayout->addStretch();
    buttonLayout->addWidget(BitBtn1);
    outer->addWidget(buttons);

    auto* footer = new QLabel(QStringLiteral("ESC - iesire"), this);
    footer->setObjectName(QStringLiteral("StatusBar1"));
    footer->setContentsMargins(8, 2, 8, 2);
    footer->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(footer);

    connect(LbSpeedButton1, &QAbstractButton::clicked, this, &TAddOm::LbSpeedButton1Click);
    connect(BitBtn1, &QAbstractButton::clicked, this, &TAddOm::BitBtn1Click);
    // textChanged is also emitted when the program changes the text, so filling CNP from code
    // overwrites Sex and DataN. Set those two after CNP.
    connect(CNP, &QLineEdit::textChanged, this, &TAddOm::CNPChange);
}

// Gives the form its starting values. The order counts: clearing CNP can run CNPChange, which
// writes Sex and DataN, so these get their starting values afterwards.
void TAddOm::ResetFields() {
    Nume->clear();
    Tata->clear();
    Mama->clear();
    Adresa->clear();
    Localit->clear();
    Localit->clearEditText();
    Form1->FillDistinctValues(Localit, persontable::path(Form1->DataFolder),
                              QStringLiteral("LOCALIT"));
    // The first locality is preselected. If the list stays empty, the field stays blank and
    // LbSpeedButton1Click refuses the form until a locality is typed.
    if (Localit->count() > 0)
        Localit->setCurrentIndex(0);
    // From here codeConfirmed hands codeHolders no identifier, until a caller working on a stored
    // person sets one again.
    PersonId.reset();
    CNP->clear();
    Sex->setCurrentIndex(0);
    // 420 months are 35 years, so a reset in 2030 starts from 1995.
    DataN->setDate(QDate::currentDate().addMonths(-420));
    Decedat->setCurrentIndex(0);
    DataD->setDate(QDate::currentDate());
    Obs->clear();
}

// Saved is cleared first because the form can be shown repeatedly. Leaving by Escape, by "Renunt"
// or by the title bar does not touch it, so the result is then false.
bool TAddOm::EditModal(const QString& title) {
    Saved = false;
    Label2->setText(title);
    Nume->setFocus();
    exec();
    return Saved;
}

// Checks the entries and closes the form only if they all pass. The first failed check shows its
// problem and returns, leaving the form open with what was typed. The question about a repeated
// code comes last, so it is not asked about a form that would be refused anyway.
void TAddOm::LbSpeedButton1Click() {
    // The text is set only when it differs, because setText() moves the cursor to the end and
    // clears the undo history. A collapsed text stays in its field even if a later check fails.
    auto collapse = [](QLineEdit* edit) {
        const QString collapsed = TForm1::CollapseSpaces(edit->text());
        if (collapsed != edit->text())
            edit->setText(collapsed);
    };
    collapse(Nume);
    if (Nume->text().isEmpty()) {
        Form1->ShowProblem(QStringLiteral("Nu ati scris numele!"), Nume);
        return;
    }
    collapse(Tata);
    collapse(Mama);
    collapse(Adresa);
    collapse(Localit->lineEdit());
    if (Localit->currentText().isEmpty()) {
        Form1->ShowProblem(QStringLiteral("Nu ati scris localitatea!"), Localit);
        return;
    }
    // An empty code is allowed; only one that was typed has to be correct.
    if (!CNP->text().isEmpty() && !CNP->Corect()) {
        Form1->ShowProblem(QStringLiteral("CNP incorect!"), CNP);
        return;
    }
    // The death date is stored unless the list says "NU"; one before the birth is a slip.
    const QDate born = DataN->shownDate();
    // Without a valid birth date there is nothing to compare. A death on the day of birth passes,
    // since only an earlier date is refused.
    if (Decedat->currentIndex() != 0 && born.isValid() && DataD->date() < born) {
        Form1->ShowProblem(QStringLiteral("Data decesului este inaintea datei nasterii!"), DataD);
        return;
    }
    if (!CNP->text().isEmpty() && !codeConfirmed())
        return;
    // accept() ends the exec() in EditModal, which then returns this flag.
    Saved = true;
    accept();
}

// True when the code has no other holder reported or the clerk agrees to repeat it. With several
// holders the question names the first one; an answer other than Yes keeps the form open.
bool TAddOm::codeConfirmed() {
    const QList<norvix::registering::CodeHolder> holders = norvix::registering::codeHolders(
        persontable::path(Form1->DataFolder), CNP->text(), PersonId);
    if (holders.isEmpty())
        return true;
    return Erori->Mesaj(QStringLiteral("C.N.P. repetat"),
                        QStringLiteral("C.N.P.-ul %1 apartine deja persoanei %2. Salvati totusi?")
                            .arg(CNP->text(), holders.first().name),
                        TErori::mbYes | TErori::mbNo, TErori::mtConfirmation) == TErori::mrYes;
}

void TAddOm::BitBtn1Click() {
    reject();
}

// Runs at each change of the code, so a sex or birth date chosen by hand is lost when the code is
// edited afterwards. A code that does not give Female, an unfinished one included, selects index
// 0.
void TAddOm::CNPChange() {
    Sex->setCurrentIndex(CnpCode::SexOf(CNP->text()) == norvix::registering::Sex::Female ? 1 : 0);
    DataN->setDate(CNP->NascutLa());
}

// Moves on in the tab order set in the constructor. Setting Key to 0 tells the caller that the key
// has been used up; FormKeyDown does the same.
void TAddOm::EnterTab(int& Key) {
    if (Key != norvix::platform::keys::enter)
        return;
    // As after Tab: the style then marks the focused control, also a list or a check box.
    setAttribute(Qt::WA_KeyboardFocusChange);
    focusNextChild();
    Key = 0;
}

void TAddOm::FormKeyDown(int& Key) {
    if (Key != norvix::platform::keys::escape)
        return;
    BitBtn1Click();
    Key = 0;
}

// Sees the key presses of the fields before the fields do. Enter in Nume becomes keys::enter,
// FormKeyDown leaves it alone, EnterTab moves the focus and sets it to 0, and the returned true
// stops the key there. In Obs the key stays set, so false is returned and the memo receives its
// line break.
bool TAddOm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    int key = 0;
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)
        key = norvix::platform::keys::enter;
    else if (press->key() == Qt::Key_Escape)
        key = norvix::platform::keys::escape;
    if (key == 0)
        return QDialog::eventFilter(watched, event);
    // Escape is tried first and for every field, Obs included; it leaves key at 0, which skips
    // EnterTab.
    FormKeyDown(key);
    if (key != 0 && watched != Obs)
        EnterTab(key);
    return key == 0;
}

// Centres the form on the primary screen whenever it is shown. The frame is used instead of the
// inner area because move() places the window with its title bar; without a screen the position is
// left as it is.
void TAddOm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
