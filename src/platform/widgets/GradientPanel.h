#pragma once

#include <QColor>
#include <QWidget>

namespace norvix::platform {

// A panel painted with a two-colour linear gradient, for window backgrounds and bands.
// Vertical runs from the top edge (start) to the bottom edge (end); Horizontal from left to
// right. Children are laid on it as on any widget.
class GradientPanel : public QWidget {
    Q_OBJECT

public:
    explicit GradientPanel(QWidget* parent = nullptr);

    void setColors(const QColor& start, const QColor& end);
    QColor startColor() const { return start_; }
    QColor endColor() const { return end_; }

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return orientation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor start_{0x30, 0x30, 0x60};
    QColor end_{0x10, 0x10, 0x20};
    Qt::Orientation orientation_ = Qt::Vertical;
};

} // namespace norvix::platform
