#pragma once

#include "platform/ui/KeypadTarget.h"
#include "wheel/WheelRotationEngine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <memory>

namespace kivo {

class Timer;

// The fragrance wheel on screen: the wheel picture "fragrancewheel" over a
// ring of upright item pictures, turned by the finger (the mouse) and gliding
// on after a fast release. The arithmetic is WheelRotationEngine's; this
// widget feeds it the touches, runs its glide timer (every 0.01 seconds) and
// draws it.
//
// The wheel and the items are rendered into pixmaps once, at the display's
// pixel ratio and the window's scale (the items at their enlarged size), and
// again only when that changes; they are drawn transformed on
// every frame; a tick repaints only the wheel's area. The enlargement of the
// reading item eases in and out over 0.25 seconds.
//
// On the keypad the wheel is one element: left and right turn it by one
// family, select asks the delegate to open what it shows; it is spoken by
// its accessible name, which its screen keeps on the family on show.
//
// Set the configuration and the delegate, then call loadView() once.
//
// Ownership: owns its engine and glide timer; the delegate is borrowed.
// Threads: main thread only.
class WheelScrollViewManager : public QWidget, public KeypadTarget, private WheelEngineHost {
    Q_OBJECT
public:
    static constexpr double kZoomAnimationSeconds = 0.25;

    // Touch times are the mouse events' own timestamps unless `clock` is
    // given.
    explicit WheelScrollViewManager(QWidget* parent = nullptr,
                                    WheelRotationEngine::Clock clock = {});
    ~WheelScrollViewManager() override;

    WheelConfiguration& configuration() { return configuration_; }
    void setDelegate(WheelScrollViewDelegate* delegate);

    // Builds the wheel from the configuration; once.
    void loadView();

    // Where the wheel picture's top-left corner lies in this widget; the
    // ring may reach beyond the picture, so a wheel can be placed inside a
    // larger widget.
    void setWheelOrigin(const QPointF& origin);
    QPointF wheelOrigin() const { return origin_; }
    // The wheel picture's size in points (its natural size).
    QSizeF wheelSize() const { return wheelSize_; }
    // The part of the widget the wheel and its ring can cover, enlarged item
    // included: what a tick repaints.
    QRect wheelArea() const;

    WheelRotationEngine& engine() { return engine_; }
    const WheelRotationEngine& engine() const { return engine_; }
    bool isGliding() const { return engine_.isInertialEffectOn(); }

    // The transform an item is drawn with now (the enlargement animation
    // included), about its centre.
    QTransform displayedTransform(int item) const;

    // How many times the wheel and item pictures have been rendered into
    // pixmaps: once, and again only when the pixel ratio changes.
    int pixmapRenderCount() const { return pixmapRenders_; }

    // Ends a running enlargement animation at once (tests, the tour).
    void finishAnimations();

    // KeypadTarget: the keypad's turn and select.
    bool keypadTurn(int step) override;
    void keypadActivate() override;
    QString keypadDescription() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startGlideTimer() override;
    void stopGlideTimer() override;
    void transformsChanged(Animated animated) override;

    void renderPixmaps(qreal ratio);
    QPointF toEngine(const QPointF& widgetPoint) const;
    double animationProgress() const;
    void animationStep();

    WheelConfiguration configuration_;
    WheelRotationEngine engine_;
    WheelScrollViewDelegate* delegate_ = nullptr;
    std::unique_ptr<Timer> glideTimer_;
    QPointF origin_;
    QSizeF wheelSize_;
    QPixmap wheelPixmap_;
    QHash<QString, QPixmap> itemPixmaps_;
    qreal renderedRatio_ = 0;
    int pixmapRenders_ = 0;

    // The enlargement animation: per item, from and to.
    QList<QTransform> animationFrom_;
    QList<QTransform> animationTo_;
    QList<QTransform> lastModel_;
    QElapsedTimer animationClock_;
    QTimer animationTimer_;
    bool animating_ = false;

    void noteEventTime(const QMouseEvent* event);
    // A press of the left button starts a touch: `tapCount` 1 for a first
    // press, 2 for the second press of a double tap.
    void beginTouch(QMouseEvent* event, int tapCount);

    double eventTime_ = 0;
    bool touching_ = false;
    bool touchMoved_ = false;
    int touchTapCount_ = 1;
    QPointF touchDown_;
};

}  // namespace kivo
