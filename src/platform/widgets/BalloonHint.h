#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

namespace norvix::platform {

// A balloon that points at a control to say what is wrong with it: an icon, a bold title and
// the text, its tip on the centre of the control, opening toward the side of the screen with
// the most room. It never takes the keyboard focus and goes away by itself.
class BalloonHint : public QWidget {
    Q_OBJECT

public:
    enum class Icon { None, Information, Warning, Error };

    explicit BalloonHint(QWidget* parent = nullptr);
    ~BalloonHint() override;

    void setDisplayTime(int milliseconds) { displayTime_ = milliseconds; }
    int displayTime() const { return displayTime_; }
    // Milliseconds per step of the fade-in; 0 shows the balloon at once.
    void setAnimationSpeed(int milliseconds) { animationSpeed_ = milliseconds; }
    int animationSpeed() const { return animationSpeed_; }

    // Returns at once; a balloon already shown is replaced.
    void showBalloon(QWidget* control, const QString& title, const QString& text, Icon icon,
                     int preferredWidth);

    QString title() const { return title_; }
    QString text() const { return text_; }
    Icon icon() const { return icon_; }
    // The point of the screen the tip touches.
    QPoint tipPosition() const { return tip_; }
    bool opensDownward() const { return downward_; }
    bool opensRightward() const { return rightward_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layOut(int preferredWidth);
    QRect bodyRect() const;

    QString title_;
    QString text_;
    Icon icon_ = Icon::None;
    QPixmap iconPixmap_;
    QPoint tip_;
    bool downward_ = true;
    bool rightward_ = true;
    int displayTime_ = 5000;
    int animationSpeed_ = 50;
    QTimer hideTimer_;
    QVariantAnimation* fade_ = nullptr;
    QPointer<QWidget> control_;
};

} // namespace norvix::platform
