/*
 * A read-only table that works by whole rows, one selected at a time, with a triangle beside the
 * current one. Moves by key or mouse reach the owner through currentRowChanged(), a double click
 * through rowActivated() and a click on a title through titleClicked(). Moves the program makes
 * through showCurrentRow() are kept silent by the flag showing_, which currentChanged() reads, so
 * the owner does not get its own move back as news.
 */
#include "DataGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace norvix::platform {

namespace {

// The narrow header at the left: a triangle on the current row, nothing else.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QTableView* grid)
        : QHeaderView(Qt::Vertical, grid)
        , grid_(grid) {
        // The header takes no part in resizing or selecting; it is there to be looked at.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    QSize sizeHint() const override { return {14, QHeaderView::sizeHint().height()}; }

protected:
    // Draws the whole section without calling the base class, which would write the row's number
    // there.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The row is read from the grid at each painting, so the header keeps no state of its own
        // but has to be repainted when the current row moves; setModel() sees to that.
        if (grid_->currentIndex().isValid() && grid_->currentIndex().row() == logicalIndex) {
            const QPointF centre = QRectF(rect).center();
            QPainterPath triangle;
            triangle.moveTo(centre.x() - 3, centre.y() - 4);
            triangle.lineTo(centre.x() + 3, centre.y());
            triangle.lineTo(centre.x() - 3, centre.y() + 4);
            triangle.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(triangle, palette().text());
        }
        painter->restore();
    }

private:
    QTableView* grid_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent) {
    // Installed before the row height is set, because that height belongs to the header and would
    // be lost with the one replaced here.
    setVerticalHeader(new RowIndicator(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    // Rows out of view are still reached with the keys and by scrollTo().
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    titles->setStretchLastSection(false);
    // Room for a title wrapped onto two lines: with a font 16 pixels high, 40 pixels.
    titles->setMinimumHeight(2 * fontMetrics().height() + 8);
    titles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
}

void DataGrid::setModel(QAbstractItemModel* model) {
    // Comes first because it creates the selection model for the new model; a connection made to
    // the earlier one would not report the new rows.
    QTableView::setModel(model);
    // Keys and clicks that move the current row repaint the indicator beside it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));
}

void DataGrid::fitColumnWidth(int column, int width, const QString& widest) {
    // The cell's text keeps the focus frame's margin on each side, and the grid line.
    const int cellMargin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    // Rounded up: a text 99.1 pixels wide does not fit in 99.
    const auto advance = [](const QFont& font, const QString& text) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    };
    // If the widest text measures 99.1 and the margin is 7, 107 pixels are needed: a requested
    // width of 80 becomes 107, one of 120 stays.
    int needed = widest.isEmpty() ? 0 : advance(font(), widest) + cellMargin;
    if (model()) {
        const QHeaderView* titles = horizontalHeader();
        const int titleMargin =
            2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles) + 1;
        const QString title = model()->headerData(column, Qt::Horizontal).toString();
        // Titles wrap at spaces, so the longest single word sets the least width, not the whole
        // title.
        for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            needed = qMax(needed, advance(titles->font(), word) + titleMargin);
    }
    setColumnWidth(column, qMax(width, needed));
}

void DataGrid::showCurrentRow(int row) {
    // A row outside the model, such as -1 for none, leaves the current row as it was.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    showing_ = true;
    // Stays in the current column; with no current cell the column is -1 and becomes 0.
    const QModelIndex index = model()->index(row, qMax(0, currentIndex().column()));
    // Calls currentChanged() before it returns, while showing_ is still set.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    showing_ = false;
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // A double click on the empty area below the rows has no valid index and activates nothing.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowActivated();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A move to another column of the same row is not reported. From no current cell the previous
    // row is -1, so the first row chosen is.
    if (!showing_ && current.isValid() && current.row() != previous.row())
        emit currentRowChanged(current.row());
}

} // namespace norvix::platform
