/*
 * Typed characters go to QDateEdit's own section editing and are also gathered in typed_; once the
 * gathered text reads as a whole date inside the range, that date replaces whatever the sections
 * made of it. A click, gaining the focus or a key that is neither printable nor a modifier starts
 * the gathering anew. The empty state has no flag of its own: it is the minimum date, so moving
 * the minimum moves the meaning of empty with it.
 */
#include "platform/widgets/DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace norvix::platform {

namespace {

// The date that `typed` gives whole in `format`, also with its day and month in one digit.
QDate wholeDate(const QString& typed, const QString& format) {
    const QDate date = QDate::fromString(typed, format);
    if (date.isValid())
        return date;
    QString loose = format;
    // "dd.MM.yyyy" becomes "d.M.yyyy", which reads "5.5.1950".
    loose.replace(QLatin1String("dd"), QLatin1String("d"));
    loose.replace(QLatin1String("MM"), QLatin1String("M"));
    return QDate::fromString(typed, loose);
}

} // namespace

DatePicker::DatePicker(QWidget* parent)
    : QDateEdit(parent) {
    // A click in the text lands in the edit inside, which moves the cursor to a new section.
    lineEdit()->installEventFilter(this);
}

void DatePicker::allowEmpty(const QDate& start) {
    emptyAllowed_ = true;
    emptyStart_ = start;
    // Qt shows this text in place of the minimum date; an empty string would switch that off,
    // hence the blank.
    setSpecialValueText(QStringLiteral(" "));
}

void DatePicker::clearDate() {
    if (emptyAllowed_)
        setDate(minimumDate());
}

bool DatePicker::hasDate() const {
    return !emptyAllowed_ || date() != minimumDate();
}

QDate DatePicker::shownDate() const {
    return hasDate() ? date() : QDate();
}

void DatePicker::leaveEmpty() {
    if (hasDate())
        return;
    // The date must leave the minimum before the key is handled, so that there are sections to
    // type into; the first one is selected so that the key replaces its content.
    setDate(emptyStart_);
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable)
        leaveEmpty();
    // The base class goes first, so that the setDate below has the last word over its section
    // editing.
    QDateEdit::keyPressEvent(event);
    if (!printable) {
        // Shift and the like come before a character and belong to it.
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
            key != Qt::Key_AltGr && key != Qt::Key_Meta)
            typed_.clear();
        return;
    }
    typed_ += text;
    const QDate whole = wholeDate(typed_, displayFormat());
    // Where empty is allowed, the minimum itself is not taken, as it would show as an empty box.
    if (whole.isValid() && whole >= minimumDate() && whole <= maximumDate() &&
        (!emptyAllowed_ || whole != minimumDate())) {
        setDate(whole);
        setCurrentSectionIndex(sectionCount() - 1);
        typed_.clear();
    }
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        typed_.clear();
    return QDateEdit::eventFilter(watched, event);
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    QDateEdit::mousePressEvent(event);
    typed_.clear();
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    typed_.clear();
}

void DatePicker::stepBy(int steps) {
    if (!hasDate()) {
        // The first step in an empty box only brings up the start date; its size and direction are
        // not applied.
        leaveEmpty();
        return;
    }
    QDateEdit::stepBy(steps);
}

} // namespace norvix::platform
