#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace norvix::store {

// The grid's view of a query: one column per configured field, the cells read from the query
// only for the rows a view asks for. The rows are read again (a model reset) whenever the query
// says its rows changed, which it does not while its views are suspended.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        Qt::Alignment titleAlignment = Qt::AlignCenter;
    };

    explicit QueryModel(Query* query, QObject* parent = nullptr);

    void setColumns(QList<Column> columns);
    const QList<Column>& columns() const { return columns_; }
    Query* query() const { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void reload();

    QPointer<Query> query_;
    QList<Column> columns_;
    QList<int> fieldIndexes_; // of each column in the query, -1 when it has no such field
    int rows_ = 0;            // as of the last reset, so that views see one consistent size
};

} // namespace norvix::store
