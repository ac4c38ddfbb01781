#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class QVariantAnimation;

namespace norvix::platform {

// A flat button with a hand cursor: a picture (the glyph) and a caption on a face colour
// that fades to a hover colour while the mouse is over it. Like a speed button it takes no
// keyboard focus, so Enter and Space never press it; clicks, click() and the mnemonic of an
// "&" in the caption do. A transparent face shows the parent's background.
class FlatSpeedButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class GlyphPlacement { Above, Left };

    explicit FlatSpeedButton(QWidget* parent = nullptr);
    FlatSpeedButton(const QString& caption, QWidget* parent = nullptr);

    void setGlyph(const QPixmap& glyph);
    QPixmap glyph() const { return glyph_; }

    void setGlyphPlacement(GlyphPlacement placement);
    GlyphPlacement glyphPlacement() const { return placement_; }

    // Face at rest, face under the mouse (pressed is a shade darker), caption colour.
    void setColors(const QColor& face, const QColor& hover, const QColor& text);
    QColor faceColor() const { return face_; }
    QColor hoverColor() const { return hover_; }
    QColor textColor() const { return text_; }

    // An invalid colour (the default) draws no border.
    void setBorderColor(const QColor& border);
    QColor borderColor() const { return border_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fadeTo(const QColor& target);

    QPixmap glyph_;
    GlyphPlacement placement_ = GlyphPlacement::Above;
    QColor face_{Qt::transparent};
    QColor hover_{0xFF, 0xFF, 0xFF, 0x40};
    QColor text_{Qt::black};
    QColor border_;
    QColor current_{Qt::transparent};
    QVariantAnimation* fade_;
};

} // namespace norvix::platform
