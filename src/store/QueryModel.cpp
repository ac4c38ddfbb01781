/*
 * Presents a query's filtered rows to Qt views as a table of chosen columns. The row count and
 * field positions are cached by reload(), which runs at construction, on a column change and on
 * each rowsChanged. Cell text is fetched from the query at every data() call.
 */
#include "QueryModel.h"

namespace norvix::store {

QueryModel::QueryModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent)
    , query_(query) {
    connect(query, &Query::rowsChanged, this, [this] {
        // The cached count changes only inside the reset, so views drop their old indexes before
        // asking for new rows.
        beginResetModel();
        reload();
        endResetModel();
    });
    reload();
}

void QueryModel::setColumns(QList<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    reload();
    endResetModel();
}

void QueryModel::reload() {
    fieldIndexes_.clear();
    const QStringList names = query_ ? query_->fieldNames() : QStringList();
    for (const Column& column : columns_) {
        int found = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(column.field, Qt::CaseInsensitive) == 0)
                found = i;
        // A column without a matching field still adds -1, keeping this list parallel to columns_.
        // With fields IDOM and NAME, a column on "name" gets 1.
        fieldIndexes_.append(found);
    }
    rows_ = query_ ? query_->count() : 0;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size() || !query_)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(columns_[index.column()].alignment);
    if (role != Qt::DisplayRole)
        return {};
    // While the views are suspended the query may hold other rows than the last reset
    // announced; the query answers an out-of-range row with an empty text.
    return query_->displayText(index.row(), fieldIndexes_[index.column()]);
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(columns_[section].titleAlignment);
    return {};
}

} // namespace norvix::store
