#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kivo {

// How large the kiosk's texts are drawn: 1, as the screens are laid out, or
// kLarge (the large-text mode of accessible operation). While the scale is
// not 1, every widget of the kiosk shows its font at that scale: a widget
// that sets a font gets it scaled at once (so the metrics its screen lays
// out with are the large ones), one that only inherits the application's
// font gets it scaled when first shown, and those in the canvas's window
// are scaled when the scale changes. A font made from a scaled one (the same
// font with letter spacing, say) keeps its size rather than growing twice.
//
// When the scale changes, every widget of the canvas's window is told its
// size again (a resize event to the size it has), so layouts, item views and
// cells that place their children by hand place them again round the texts'
// new sizes; a height laid out round a text asks linesHeight(). At 1 nothing
// is touched unless the scale was once another: the screens are exactly as
// drawn.
//
// Ownership: borrows the canvas, which it follows while it lives; keeps each
// scaled widget's own font in a property of that widget.
// Threads: main thread only.
class TextScale : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kNormal = 1.0;
    static constexpr qreal kLarge = 1.5;

    explicit TextScale(QObject* parent = nullptr);
    ~TextScale() override;

    qreal value() const { return value_; }
    bool isLarge() const { return value_ != kNormal; }
    // Sets the scale (above 1 is kLarge, else kNormal) and rescales what the
    // canvas's window shows.
    void setValue(qreal scale);
    // The window whose widgets are rescaled when the scale changes: the
    // kiosk's canvas's. Null: none.
    void setCanvas(QWidget* canvas);

    // The height `lines` lines of the view's text take in its font, and at
    // least `atLeast`: a height laid out for the normal size that grows
    // with large text.
    static int linesHeight(const QWidget* view, int lines, int atLeast);
    // The scale the widget's font is shown at: 1 for one never scaled.
    static qreal scaleOf(const QWidget* widget);
    // `font` at `scale`, its size in points or pixels as it was given.
    static QFont scaledFont(const QFont& font, qreal scale);

signals:
    void changed(qreal scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scale(QWidget* widget, const QFont& own);
    void applyToWindow();

    QPointer<QWidget> canvas_;
    qreal value_ = kNormal;
    bool filtering_ = false;
    bool applying_ = false;
};

}  // namespace kivo
