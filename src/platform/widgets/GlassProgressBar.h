#pragma once

#include <QColor>
#include <QWidget>

namespace norvix::platform {

// A horizontal progress bar with rounded corners and the look of a glass cylinder, showing its
// position as a percentage centred on it. It keeps only its top value and position: setting
// either never resets the other, and a position beyond the top shows a full bar.
class GlassProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit GlassProgressBar(QWidget* parent = nullptr);

    void setMax(int max);
    int max() const { return max_; }
    void setPosition(int position);
    int position() const { return position_; }

    // 0 to 100, rounded down; 0 while the top value is not positive.
    int percent() const;
    QString text() const;

    void setColors(const QColor& bar, const QColor& field);
    QColor barColor() const { return bar_; }
    QColor fieldColor() const { return field_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int max_ = 100;
    int position_ = 0;
    QColor bar_{0x45, 0x57, 0x74};
    QColor field_{0x00, 0x00, 0x40};
};

} // namespace norvix::platform
