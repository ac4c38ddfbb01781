#pragma once

#include <QTableView>

namespace norvix::platform {

// The register's grid: read-only, whole rows selected, a row indicator that marks the
// current row, column and row lines, resizable columns, word-wrapped titles, a horizontal
// scroll bar (when needed) and no vertical one. A click on a title is reported, not taken as a
// sort: the owner decides what the order is.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Gives the column `width`, or more where the font needs it to show `widest` (the longest
    // value of a fixed-length column, or empty) and each word of the title whole.
    void fitColumnWidth(int column, int width, const QString& widest);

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

} // namespace norvix::platform
