/*
 * Answers questions about columns and rows for an export by combining the listing's own answers
 * with the current state of a grid on screen. The grid is held by reference and read at each call,
 * so it must outlive the source.
 */
#include "GridSource.h"

#include "platform/widgets/DataGrid.h"

#include <QItemSelectionModel>

using norvix::platform::DataGrid;

namespace norvix::exporting {

GridSource::GridSource(store::Query& query, DataGrid& grid)
    : ListingSource(query)
    , grid_(grid) {}

QString GridSource::ColumnCaption(int column) const {
    const QAbstractItemModel* model = grid_.model();
    if (model == nullptr || column < 0 || column >= ColumnCount())
        return {};
    // An untitled grid column falls back to the listing's caption.
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return title.isEmpty() ? ListingSource::ColumnCaption(column) : title;
}

bool GridSource::ColumnVisible(int column) const {
    return ListingSource::ColumnVisible(column) && !grid_.isColumnHidden(column);
}

bool GridSource::RowSelected() const {
    // Rows are marked only in a grid that selects whole rows, more than one at a time.
    const QItemSelectionModel* selection = grid_.selectionModel();
    if (selection == nullptr || grid_.selectionBehavior() != QAbstractItemView::SelectRows ||
        grid_.selectionMode() == QAbstractItemView::SingleSelection ||
        grid_.selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // The listing's position serves as the grid's row number, so both must keep the same row
    // order.
    return selection->isRowSelected(position(), {});
}

} // namespace norvix::exporting
