#pragma once

#include <QTableView>

// The register's grid: read-only, whole rows selected, a row indicator that marks the
// current row, column and row lines, resizable columns, word-wrapped titles, a horizontal
// scroll bar only when needed. A click on a title is reported, not taken as a sort: the
// owner decides what the order is.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Makes `row` current and visible, without reporting it back through currentRowChanged.
    void showCurrentRow(int row);

signals:
    void titleClicked(int column);
    void currentRowChanged(int row);
    void rowActivated(); // double-click on a row

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool showing_ = false;
};
