#include "CompletionEnter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Sits on the list before the completer's own filter, which would close the list and keep
// the key, so that a first Enter never moved on and what followed was typed into the box.
class EnterFilter : public QObject {
public:
    EnterFilter(QComboBox* box, QObject* parent)
        : QObject(parent)
        , box_(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->key() != Qt::Key_Return && press->key() != Qt::Key_Enter)
            return false;
        QCompleter* completer = box_->completer();
        if (!completer)
            return false;
        QAbstractItemView* list = completer->popup();
        const QModelIndex chosen = list->currentIndex();
        const QString line =
            chosen.isValid() ? chosen.data(completer->completionRole()).toString() : QString();
        list->hide();
        if (chosen.isValid()) {
            const int item = box_->findText(line, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (item >= 0)
                box_->setCurrentIndex(item);
            box_->setEditText(line);
        }
        QKeyEvent again(QEvent::KeyPress, press->key(), press->modifiers(), press->text());
        QCoreApplication::sendEvent(box_, &again);
        return true;
    }

private:
    QComboBox* box_;
};

} // namespace

void passEnterThroughCompletion(QComboBox* box) {
    QCompleter* completer = box->completer();
    if (!completer)
        return;
    // Filters installed later run first: the completer's own was installed with its list.
    QAbstractItemView* list = completer->popup();
    list->installEventFilter(new EnterFilter(box, list));
}
