/*
 * Turns mouse input into wheel movement and paints the result. Press, move and release handlers
 * record the event time, convert the point to the wheel picture's coordinates and pass it to the
 * engine. The engine calls back through the host interface to start or stop the glide timer and to
 * report new item transforms, which either start an animation or show at once. Painting reads the
 * ring and the displayed transforms afresh each time, so loadView() must have run before anything
 * but the background appears.
 */
#include "wheel/WheelScrollViewManager.h"

#include "platform/ui/BandedPaint.h"
#include "platform/ui/Image.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

const QString kWheelImage = QStringLiteral("fragrancewheel");

// The ease-in-ease-out timing of the platform's animations.
const QEasingCurve& easeInEaseOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

QTransform lerp(const QTransform& a, const QTransform& b, double f)
{
    auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()), mix(a.m22(), b.m22()),
                      mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}

}  // namespace

// The fallback clock reads eventTime_, which is declared after engine_ and so is not yet
// initialised while the engine is constructed. The engine may call the clock only later, once a
// handler has noted a time.
WheelScrollViewManager::WheelScrollViewManager(QWidget* parent, WheelRotationEngine::Clock clock)
    : QWidget(parent), engine_(clock ? std::move(clock) : WheelRotationEngine::Clock([this] { return eventTime_; }))
{
    setObjectName(QStringLiteral("fragranceWheelImageView"));
    // Qt no longer erases the background with this attribute, so paintEvent() must fill the whole
    // exposed rectangle, even before the wheel is loaded.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    animationTimer_.setInterval(16);
    connect(&animationTimer_, &QTimer::timeout, this, [this] { animationStep(); });
}

WheelScrollViewManager::~WheelScrollViewManager()
{
    // Detached while this object is still whole, so the engine cannot call back into a widget
    // whose members are being destroyed.
    engine_.setHost(nullptr);
    engine_.setDelegate(nullptr);
}

void WheelScrollViewManager::setDelegate(WheelScrollViewDelegate* delegate)
{
    delegate_ = delegate;
    engine_.setDelegate(delegate);
}

void WheelScrollViewManager::loadView()
{
    if (engine_.isLoaded()) {
        return;
    }
    // The size must be known before the engine loads, because it is passed on below and
    // wheelArea() uses it as well.
    wheelSize_ = QSizeF(Image::naturalSize(kWheelImage));
    engine_.setHost(this);
    engine_.setDelegate(delegate_);
    engine_.loadView(configuration_, wheelSize_);
    finishAnimations();
    update();
}

bool WheelScrollViewManager::keypadTurn(int step)
{
    if (!engine_.isLoaded()) {
        return false;
    }
    engine_.turnByFamilies(step);
    finishAnimations();
    return true;
}

void WheelScrollViewManager::keypadActivate()
{
    if (delegate_ != nullptr) {
        delegate_->wheelActivated();
    }
}

QString WheelScrollViewManager::keypadDescription() const
{
    return accessibleName();
}

void WheelScrollViewManager::setWheelOrigin(const QPointF& origin)
{
    origin_ = origin;
    // Repaints the whole widget, since both the area the wheel leaves and the one it enters
    // change.
    update();
}

QRect WheelScrollViewManager::wheelArea() const
{
    if (!engine_.isLoaded()) {
        return {};
    }
    const WheelScrollView& ring = engine_.turningElement();
    // A turning rectangle's corners sweep a circle of half its diagonal: a 300 by 400 picture
    // reaches 250. The result does not depend on the angle, so one rectangle covers both the old
    // and the new position. This relies on the ring's centre being the picture's centre.
    double reach = std::hypot(wheelSize_.width(), wheelSize_.height()) / 2;
    for (const WheelItem& item : ring.items()) {
        const double half = std::hypot(item.size.width(), item.size.height()) / 2 * WheelRotationEngine::kZoomScale;
        reach = std::max(reach, static_cast<double>(ring.radius()) + half);
    }
    const QPointF c = origin_ + ring.center();
    return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect().adjusted(-1, -1, 1, 1) &
           rect();
}

QTransform WheelScrollViewManager::displayedTransform(int item) const
{
    const QList<WheelItem>& items = engine_.turningElement().items();
    if (item < 0 || item >= items.size()) {
        return {};
    }
    // The size check covers an item without a recorded start, which then shows its current
    // transform.
    if (!animating_ || item >= animationFrom_.size()) {
        return items.at(item).transform;
    }
    return lerp(animationFrom_.at(item), animationTo_.at(item), easeInEaseOut().valueForProgress(animationProgress()));
}

double WheelScrollViewManager::animationProgress() const
{
    if (!animating_) {
        return 1.0;
    }
    // Measured from elapsed time and not from counted ticks, so a late timer skips ahead instead
    // of slowing the animation. After 0.1 of 0.25 seconds the progress is 0.4.
    return std::clamp(static_cast<double>(animationClock_.nsecsElapsed()) / 1e9 / kZoomAnimationSeconds, 0.0, 1.0);
}

void WheelScrollViewManager::animationStep()
{
    if (animationProgress() >= 1.0) {
        finishAnimations();
    }
    update(wheelArea());
}

void WheelScrollViewManager::finishAnimations()
{
    // lastModel_ is left alone because the next animation starts from it.
    animating_ = false;
    animationTimer_.stop();
    animationFrom_.clear();
    animationTo_.clear();
    update(wheelArea());
}

void WheelScrollViewManager::startGlideTimer()
{
    glideTimer_ = Timer::scheduledTimer(
        WheelRotationEngine::kGlideInterval, [this] { engine_.glideTick(); }, Timer::Repeats::Yes, this);
}

void WheelScrollViewManager::stopGlideTimer()
{
    if (glideTimer_) {
        // Invalidated but not destroyed: should the engine stop the glide from within glideTick(),
        // a reset here would delete the timer whose callback is still running.
        glideTimer_->invalidate();
    }
}

void WheelScrollViewManager::transformsChanged(Animated animated)
{
    const QList<WheelItem>& items = engine_.turningElement().items();
    if (animated == Animated::Yes && isVisible() && lastModel_.size() == items.size()) {
        // From what shows now (mid-animation or the previous state) to the
        // engine's new transforms.
        QList<QTransform> from;
        from.reserve(items.size());
        for (int i = 0; i < items.size(); ++i) {
            // An interrupted animation continues from what is on screen. If a growth from 1.0 to
            // 1.4 is reversed halfway, the shrinking starts at 1.2, without a jump to 1.4.
            from.append(animating_ ? displayedTransform(i) : lastModel_.at(i));
        }
        QList<QTransform> to;
        to.reserve(items.size());
        for (const WheelItem& item : items) {
            to.append(item.transform);
        }
        // Replaced only after the loop above, because displayedTransform() still reads the old
        // lists and the old clock there.
        animationFrom_ = from;
        animationTo_ = to;
        animating_ = true;
        animationClock_.start();
        animationTimer_.start();
    } else if (animated == Animated::No && animating_) {
        animating_ = false;
        animationTimer_.stop();
    }
    // Recorded on every call, animated or not, so it holds the engine's latest transforms and not
    // the ones on screen. It is empty before the first call, which therefore cannot animate a ring
    // that has items.
    lastModel_.clear();
    for (const WheelItem& item : items) {
        lastModel_.append(item.transform);
    }
    update(wheelArea());
}

void WheelScrollViewManager::renderPixmaps(qreal ratio)
{
    renderedRatio_ = ratio;
    ++pixmapRenders_;
    const QSize wheelPixels = (wheelSize_ * ratio).toSize();
    wheelPixmap_ = Image::rendered(kWheelImage, wheelPixels);
    wheelPixmap_.setDevicePixelRatio(ratio);
    itemPixmaps_.clear();
    for (const WheelItem& item : engine_.turningElement().items()) {
        // Items sharing an image name share one pixmap, sized for the first of them; painting fits
        // it to each item's own frame.
        if (itemPixmaps_.contains(item.imageName)) {
            continue;
        }
        const QSize pixels = (item.size * WheelRotationEngine::kZoomScale * ratio).toSize();
        QPixmap pixmap = Image::rendered(item.imageName, pixels);
        pixmap.setDevicePixelRatio(ratio);
        itemPixmaps_.insert(item.imageName, pixmap);
    }
}

void WheelScrollViewManager::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (!engine_.isLoaded()) {
        return;
    }
    // Pixels per point on the display: the screen's ratio, times the
    // window's enlargement of the canvas on a bigger display.
    qreal ratio = devicePixelRatioF();
    if (Window* main = Window::main()) {
        // A window scale below 1 does not reduce the resolution: ratio 2 with scale 1.5 gives 3,
        // with scale 0.5 it stays 2.
        ratio *= std::max<qreal>(1.0, main->scale());
    }
    // renderedRatio_ starts at 0, so the first paint after loading always renders the pixmaps.
    if (!qFuzzyCompare(ratio, renderedRatio_)) {
        renderPixmaps(ratio);
    }
    const WheelScrollView& ring = engine_.turningElement();
    const QPointF c = ring.center();
    const QTransform base = QTransform::fromTranslate(origin_.x(), origin_.y());
    // Qt applies these products from left to right: the ring's centre moves to zero, the ring's
    // transform acts about it, the centre moves back, and the widget offset comes last.
    const QTransform wheel = QTransform::fromTranslate(-c.x(), -c.y()) * ring.transform *
                             QTransform::fromTranslate(c.x(), c.y()) * base;

    // The items lie under the wheel picture, earlier ones under later ones
    // and the enlarged one above them all.
    const QList<WheelItem>& items = ring.items();
    QList<int> order(items.size());
    for (int i = 0; i < items.size(); ++i) {
        order[i] = i;
    }
    // std::sort keeps no order among equal values, so a fixed overlap needs distinct stacking
    // orders.
    std::sort(order.begin(), order.end(), [&items](int a, int b) { return items[a].stackingOrder() < items[b].stackingOrder(); });
    struct Placed {
        QTransform toScreen;
        QRectF frame;
        QPixmap pixmap;
        QRect onScreen;  // the frame's bounds in this widget, to skip the bands it misses
    };
    QList<Placed> placed;
    placed.reserve(order.size());
    for (int i : order) {
        const WheelItem& item = items.at(i);
        // The picture's centre goes to zero first, so that the item's transform acts about it; for
        // a 40 by 60 item the shift is (-20, -30). The wheel's turn comes last, so an item stays
        // upright only if its own transform turns it back.
        const QTransform toScreen = QTransform::fromTranslate(-item.size.width() / 2, -item.size.height() / 2) *
                                    displayedTransform(i) *
                                    QTransform::fromTranslate(item.center.x(), item.center.y()) * wheel;
        const QRectF frame(QPointF(0, 0), item.size);
        placed.append({toScreen, frame, itemPixmaps_.value(item.imageName),
                       toScreen.mapRect(frame).toAlignedRect().adjusted(-1, -1, 1, 1)});
    }
    // In bands: a glide repaints this area a hundred times a second, and the
    // turned pictures would otherwise go to Qt's painting threads each time.
    BandedPaint::paint(painter, event->rect(), [&](QPainter& band, const QRect& rows) {
        band.setRenderHint(QPainter::SmoothPixmapTransform);
        band.setRenderHint(QPainter::Antialiasing);
        for (const Placed& item : placed) {
            if (!item.onScreen.intersects(rows)) {
                continue;
            }
            band.setTransform(item.toScreen);
            // An empty source rectangle means the whole pixmap, scaled into the frame, so the
            // extra pixels rendered for the enlarged size never alter the layout.
            band.drawPixmap(item.frame, item.pixmap, QRectF());
        }
        band.setTransform(wheel);
        band.drawPixmap(QRectF(QPointF(0, 0), wheelSize_), wheelPixmap_, QRectF());
    });
}

void WheelScrollViewManager::noteEventTime(const QMouseEvent* event)
{
    // Qt gives milliseconds and the engine's clock runs in seconds: 1500 becomes 1.5.
    eventTime_ = static_cast<double>(event->timestamp()) / 1000.0;
}

QPointF WheelScrollViewManager::toEngine(const QPointF& widgetPoint) const
{
    // With the origin at (20, 30), a press at (120, 80) reaches the engine as (100, 50).
    return widgetPoint - origin_;
}

void WheelScrollViewManager::beginTouch(QMouseEvent* event, int tapCount)
{
    noteEventTime(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    touching_ = true;
    touchMoved_ = false;
    touchTapCount_ = tapCount;
    touchDown_ = event->position();
    engine_.touchesBegan(toEngine(event->position()), tapCount);
}

void WheelScrollViewManager::mousePressEvent(QMouseEvent* event)
{
    beginTouch(event, 1);
}

void WheelScrollViewManager::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double tap.
    beginTouch(event, 2);
}

void WheelScrollViewManager::mouseMoveEvent(QMouseEvent* event)
{
    noteEventTime(event);
    if (!touching_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // A move event at the press position does not spoil a tap. Once any real movement is seen the
    // touch counts as moved, even if the pointer returns to its start.
    if (event->position() == touchDown_ && !touchMoved_) {
        return;
    }
    touchMoved_ = true;
    engine_.touchesMoved(toEngine(event->position()));
}

void WheelScrollViewManager::mouseReleaseEvent(QMouseEvent* event)
{
    noteEventTime(event);
    // A release without a touch begun here is ignored, so the engine gets an end only after a
    // beginning.
    if (!touching_ || event->button() != Qt::LeftButton) {
        return;
    }
    touching_ = false;
    // The platform counts no taps: a press that has moved is no tap.
    engine_.touchesEnded(toEngine(event->position()), touchMoved_ ? 0 : touchTapCount_);
}

}  // namespace kivo
