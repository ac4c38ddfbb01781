#pragma once

#include <QDateEdit>

namespace norvix::platform {

// A date picker with spin buttons. A date typed whole ("05.05.1950") is the date it takes,
// wherever the cursor stood: a click puts the cursor into the section under the pointer, and
// the typing would otherwise go on from there into the wrong sections. A picker allowed to be
// empty shows no date until one is typed, spun or set.
class DatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    // From now on the lowest date of the range stands for no date and shows an empty box; the
    // first key or spin in an empty box starts from `start`.
    void allowEmpty(const QDate& start);
    void clearDate();
    bool hasDate() const;
    // The date shown, or a null date for an empty box.
    QDate shownDate() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void stepBy(int steps) override;

private:
    void leaveEmpty();

    bool emptyAllowed_ = false;
    QDate emptyStart_;
    QString typed_; // the characters typed since the last click, focus or other key
};

} // namespace norvix::platform
