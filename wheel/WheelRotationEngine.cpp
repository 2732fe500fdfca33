/*
 * Turns touch points, keypad turns and glide ticks into one angle in radians, measured from where
 * the gesture began, and applies it to the wheel, its pictures, the running total in degrees and
 * the segment. Those three inputs meet in rotateWheelWithAngleDiff, and a turn comes to rest in
 * inertialEffectEnded, which saves the new pose, enlarges the reading item, reports the segment
 * and zeroes previousAngle_ for the next gesture. The pose an angle is measured from is kept in
 * initialTransform_ and initialTransformArray_, so it must be taken before a turn starts and with
 * the enlargement undone. Until loadView has run, touches, turns and ticks do nothing.
 */
#include "wheel/WheelRotationEngine.h"

#include "platform/core/Logging.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kivo {

// An empty clock is replaced by systemNow, so clock_() needs no check later; calling an empty
// std::function would throw.
WheelRotationEngine::WheelRotationEngine(Clock clock) : clock_(clock ? std::move(clock) : Clock(&systemNow)) {}

WheelRotationEngine::~WheelRotationEngine() = default;

// Wall-clock time can be set back while a finger is down, so touchesEnded asks for a positive drag
// time before it divides by it.
double WheelRotationEngine::systemNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

float WheelRotationEngine::goodDegrees(float degrees)
{
    // Infinity less 360 is still infinity, so the first loop would never end; NaN would fail both
    // loop tests and come out as NaN.
    if (!std::isfinite(degrees)) {
        return 0.0F;
    }
    while (degrees >= 360.0F) {
        degrees -= 360.0F;
    }
    while (degrees < 0.0F) {
        degrees += 360.0F;
    }
    return degrees;
}

// With a step of 13, a change of -27 is -351 degrees, folded to 9, and 9 / 13 rounds to 1: one
// step on instead of 27 back.
qint64 WheelRotationEngine::wrappedItemIndexChange(qint64 change, float itemStep)
{
    // Without a step there is nothing to fold by, and the last line would divide by zero.
    if (itemStep <= 0.0F) {
        return change;
    }
    // The change in degrees, folded into [-180, 180), back in item steps.
    double degrees = std::fmod(static_cast<double>(change) * itemStep, 360.0);
    if (degrees >= 180.0) {
        degrees -= 360.0;
    } else if (degrees < -180.0) {
        degrees += 360.0;
    }
    return static_cast<qint64>(std::llround(degrees / itemStep));
}

void WheelRotationEngine::loadView(const WheelConfiguration& configuration, const QSizeF& wheelSize)
{
    configuration_ = configuration;
    // Whole-number division, then as a float: 180 / 13 gives 13.0.
    const qint64 wholeStep =
        configuration.noOfVisibleItems != 0 ? configuration.angle / configuration.noOfVisibleItems : 0;
    itemStep_ = static_cast<float>(wholeStep);

    WheelScrollView::Settings settings;
    settings.frame = QRectF(QPointF(0, 0), wheelSize);
    settings.radiusOffset = configuration.radiusOffset;
    settings.angle = static_cast<double>(configuration.angle);
    settings.itemsArray = configuration.itemsArray;
    settings.noOfVisibleItems = configuration.noOfVisibleItems;
    settings.itemSize = configuration.itemSize;
    settings.zoomEffect = configuration.zoomEffect;
    settings.zoomFactor = configuration.zoomFactor;
    settings.bufferElements = configuration.bufferElements;
    turning_ = std::make_unique<WheelScrollView>(settings);
    // Must come before loadWheelView, which reads the flag when it sizes the items.
    turning_->setItemImageLandscape(configuration.isItemImageLandscape);
    turning_->loadWheelView();

    // setZoomOnItems builds on the saved transforms, so they are filled before it runs.
    refillInitialTransforms();
    rotationTotal_ = kInitialRotationTotal;
    segment_ = 0;
    if (configuration_.zoomEffect) {
        setZoomOnItems();
    }
    notifyChanged(Animated::No);
}

// Gives radians from -pi to pi, with a jump of 2 pi on the line left of the centre. Callers check
// turning_ first.
float WheelRotationEngine::angleAbout(const QPointF& location) const
{
    const QPointF c = turning_->center();
    const auto dy = static_cast<float>(location.y() - c.y());
    const auto dx = static_cast<float>(location.x() - c.x());
    return std::atan2(dy, dx);
}

WheelRotationEngine::Hit WheelRotationEngine::hitTest(const QPointF& location) const
{
    Hit best;
    if (!turning_) {
        return best;
    }
    const QPointF c = turning_->center();
    // QTransform products apply from left to right: move the centre to the origin, turn, move
    // back. Each item below does the same about its own centre before the wheel's turn is added.
    QTransform wheel = QTransform::fromTranslate(-c.x(), -c.y()) * turning_->transform *
                       QTransform::fromTranslate(c.x(), c.y());
    int bestZ = -1;
    const QList<WheelItem>& items = turning_->items();
    for (int i = 0; i < items.size(); ++i) {
        const WheelItem& item = items.at(i);
        // Creation order starts at 0, so -1 lets the first hit win; after that only an item
        // stacked higher can replace it.
        if (item.stackingOrder() <= bestZ) {
            continue;
        }
        const QTransform toScreen = QTransform::fromTranslate(-item.size.width() / 2, -item.size.height() / 2) *
                                    item.transform * QTransform::fromTranslate(item.center.x(), item.center.y()) *
                                    wheel;
        bool invertible = false;
        const QTransform back = toScreen.inverted(&invertible);
        if (!invertible) {
            continue;
        }
        // Taking the point back into the picture's own box keeps the test a plain rectangle,
        // however the item is turned or enlarged. The right and bottom edges lie outside.
        const QPointF local = back.map(location);
        if (local.x() >= 0 && local.y() >= 0 && local.x() < item.size.width() && local.y() < item.size.height()) {
            best = Hit{HitKind::Item, item.tag, i};
            bestZ = item.stackingOrder();
        }
    }
    return best;
}

void WheelRotationEngine::touchesBegan(const QPointF& location, int tapCount)
{
    if (!turning_) {
        return;
    }
    // What the touch landed on is decided as it lands, before the glide ends
    // and the enlargement is undone.
    touchHit_ = hitTest(location);
    // Ending the glide here also reports its segment to the delegate and zeroes previousAngle_, so
    // the new gesture counts from zero.
    if (isInertialEffectOn_) {
        stopGlide();
        inertialEffectEnded();
    }
    lastMovedPoint_ = location;
    touchDownAngle_ = angleAbout(location);
    initialTransform_ = turning_->transform;
    // The enlargement has to go before the transforms are saved, or the 2.5 scale would become
    // part of the resting pose and grow with each touch.
    if (configuration_.zoomEffect) {
        resetZoomOnItems();
    }
    refillInitialTransforms();
    // Only an item picture is a tap target; the bare wheel is not.
    isTapped_ = tapCount == 1 && touchHit_.kind == HitKind::Item;
    dragStartTime_ = clock_();
}

void WheelRotationEngine::touchesMoved(const QPointF& location)
{
    if (!turning_) {
        return;
    }
    isTapped_ = false;
    const float a = angleAbout(location);
    if (touchDownAngle_ == 0.0F) {
        // A touch exactly on the line right of the centre: its first move
        // becomes the start.
        touchDownAngle_ = a;
        initialTransform_ = turning_->transform;
        return;
    }
    // Positive when the finger moves counter-clockwise, the direction in which rotationTotal_
    // grows.
    angleDiff_ = touchDownAngle_ - a;
    qCDebug(lcWheel, "angle diff: %.2f", static_cast<double>(angleDiff_));
    rotateWheelWithAngleDiff(angleDiff_);
}

void WheelRotationEngine::touchesEnded(const QPointF& location, int tapCount)
{
    if (!turning_) {
        return;
    }
    // The glide goes by the last item-index change taken the short way round,
    // so a release just after the 0/360 wrap does not turn the wheel a whole
    // turn back.
    const qint64 glideItems = wrappedItemIndexChange(itemIndexChangeDiff_, itemStep_);
    // The glide's end in radians: a last change of 2 items after a turn of 0.5 gives 2 * 0.25 +
    // 0.5 = 1.0, so the glide runs from 0.5 to 1.0.
    inertialMaxAngle_ = static_cast<float>(static_cast<double>(glideItems) * kGlidePerItemStep + angleDiff_);
    inertialAngle_ = angleDiff_;

    // A tap on the enlarged item makes two delegate calls, first its tag and then the segment from
    // inertialEffectEnded. A tap on another picture reports the segment alone.
    if (tapCount == 1 && touchHit_.kind == HitKind::Item) {
        qCDebug(lcWheel, "%d", touchHit_.tag);
        if (touchHit_.tag == selectableIndex_ && delegate_ != nullptr) {
            delegate_->itemSelected(touchHit_.tag);
        }
        inertialEffectEnded();
        return;
    }
    if (isTapped_) {
        return;
    }
    dragTime_ = clock_() - dragStartTime_;
    // lastMovedPoint_ is set only at touch-down, so this is the straight line from press to
    // release and the speed is an average over the whole gesture. 60 points in 0.1 seconds make
    // 600 and start a glide; in 0.2 seconds they make 300 and do not.
    const QPointF moved = location - lastMovedPoint_;
    const double distance = std::hypot(moved.x(), moved.y());
    // A gesture of no duration (a clock that did not move) starts no glide.
    if (dragTime_ > 0.0 && distance / dragTime_ > kGlideSpeed) {
        isInertialEffectOn_ = true;
        if (host_ != nullptr) {
            host_->startGlideTimer();
        }
        return;
    }
    inertialEffectEnded();
}

void WheelRotationEngine::touchesCancelled() {}

void WheelRotationEngine::turnByFamilies(int families)
{
    if (!turning_ || families == 0) {
        return;
    }
    // The same steps as a touch that turns the wheel and lets go at rest.
    if (isInertialEffectOn_) {
        stopGlide();
        inertialEffectEnded();
    }
    initialTransform_ = turning_->transform;
    if (configuration_.zoomEffect) {
        resetZoomOnItems();
    }
    refillInitialTransforms();
    // The angle below is counted from the pose just saved, so the part already added to
    // rotationTotal_ must be zero.
    previousAngle_ = 0.0F;
    // From segment 0 at 12.86 degrees, one family on aims at 25.71 + 12.86 = 38.57, a turn of
    // 25.71. Thirteen on would be about 334.3 and is taken as about 25.7 back.
    const double target = (segment_ + families) * kSegmentSize + kHalfSegment;
    double degrees = std::fmod(target - static_cast<double>(rotationTotal_), 360.0);
    if (degrees >= 180.0) {
        degrees -= 360.0;
    } else if (degrees < -180.0) {
        degrees += 360.0;
    }
    rotateWheelWithAngleDiff(static_cast<float>(degrees * M_PI / 180.0));
    inertialEffectEnded();
}

void WheelRotationEngine::glideTick()
{
    if (!turning_ || !isInertialEffectOn_) {
        return;
    }
    const float m = inertialMaxAngle_;
    const float a = inertialAngle_;
    // The end is judged in whole hundredths of a radian, as the steps need not land on it exactly:
    // 0.751 and 0.756 both give 75.
    if (static_cast<qint64>(m * 100.0F) == static_cast<qint64>(a * 100.0F)) {
        stopGlide();
        inertialEffectEnded();
        return;
    }
    double step = 0.0;
    if (m > 0.0F) {
        // The glide slows in stages. With an end of 1.0 it steps 0.01 up to 0.75, 0.008 up to
        // 0.85, 0.005 up to 0.95, then 0.003.
        step = 0.75 * m > a ? 0.01 : 0.85 * m > a ? 0.008 : 0.95 * m > a ? 0.005 : 0.003;
    } else {
        step = -0.75 * m > -a ? -0.01 : -0.85 * m > -a ? -0.008 : -0.95 * m > -a ? -0.005 : -0.003;
    }
    // A glide that starts beyond its end (the last item-index change ran
    // against the release) steps back towards the end rather than away.
    if ((m > a) != (step > 0.0)) {
        step = -step;
    }
    inertialAngle_ = static_cast<float>(static_cast<double>(a) + step);
    rotateWheelWithAngleDiff(inertialAngle_);
}

// Here x is the whole angle since the gesture began, not a step. Each call starts again from the
// saved transforms, so rounding does not build up over many moves. The items turn by x against the
// wheel's -x, which keeps the pictures upright.
void WheelRotationEngine::rotateWheelWithAngleDiff(float x)
{
    QTransform wheel = initialTransform_;
    wheel.rotateRadians(-static_cast<double>(x));
    turning_->transform = wheel;
    for (qsizetype i = 0; i < turning_->itemsImageViewArray.size() && i < initialTransformArray_.size(); ++i) {
        QTransform item = initialTransformArray_.at(i);
        item.rotateRadians(static_cast<double>(x));
        turning_->itemAt(i).transform = item;
    }

    const double d = static_cast<double>(x * 180.0F) / M_PI;
    const double previous = static_cast<double>(previousAngle_ * 180.0F) / M_PI;
    rotationTotal_ = static_cast<float>(static_cast<double>(rotationTotal_) + d - previous);
    previousAngle_ = x;
    // One correction is enough, as a call changes the total by a turn at most. It also absorbs the
    // 2 pi jump of atan2: 20 + 352 gives 372, then 12, the same as 8 back.
    if (rotationTotal_ < 0.0F) {
        rotationTotal_ += 360.0F;
    } else if (rotationTotal_ >= 360.0F) {
        rotationTotal_ -= 360.0F;
    }
    qCDebug(lcWheel, "rotationTotal: %.2f", static_cast<double>(rotationTotal_));

    if (itemStep_ > 0.0F) {
        // The nearest item step, so the ring moves on halfway between two: at a step of 13, a
        // total of 19 gives 1 and 20 gives 2.
        const auto h = static_cast<qint64>(std::round(rotationTotal_ / itemStep_));
        if (h != itemChangeIndex_) {
            itemIndexChangeDiff_ = h - prevItemIndex_;
            itemChangeIndex_ = h;
            prevItemIndex_ = h;
            turning_->rePositionElements(itemIndexChangeDiff_);
            // Both lists must move by the same count, or a ring position would pair one item with
            // another's resting transform.
            moveInitialTransforms(itemIndexChangeDiff_);
        }
    }

    const auto s = static_cast<float>(static_cast<double>(rotationTotal_) / kSegmentSize);
    if (s != static_cast<float>(segment_)) {
        // The cast drops the fraction: 38.57 / 25.71 is 1.5, segment 1.
        segment_ = static_cast<int>(s);
    }
    notifyChanged(Animated::No);
}

// Mirrors the list moves of rePositionElements, including the copy taken from the buffer place; a
// change to one needs the same change in the other.
void WheelRotationEngine::moveInitialTransforms(qint64 k)
{
    const qsizetype n = initialTransformArray_.size();
    if (n == 0) {
        return;
    }
    const qint64 buffer = configuration_.bufferElements;
    for (qint64 step = 0; step < std::abs(k); ++step) {
        if (k > 0) {
            initialTransformArray_.append(initialTransformArray_.at(qBound<qint64>(0, buffer, n - 1)));
            initialTransformArray_.removeFirst();
        } else {
            initialTransformArray_.prepend(initialTransformArray_.at(qBound<qint64>(0, n - 1 - buffer, n - 1)));
            initialTransformArray_.removeLast();
        }
    }
}

void WheelRotationEngine::refillInitialTransforms()
{
    initialTransformArray_.clear();
    for (qsizetype i = 0; i < turning_->itemsImageViewArray.size(); ++i) {
        initialTransformArray_.append(turning_->itemAt(i).transform);
    }
}

std::pair<qint64, qint64> WheelRotationEngine::visibleRingPositions() const
{
    const qint64 n = turning_->itemsImageViewArray.size();
    const qint64 v = configuration_.noOfVisibleItems;
    // With 15 ring entries and 13 visible, this gives positions 1 to 13, leaving one out at each
    // end.
    const qint64 first = std::max<qint64>(0, (n - v) / 2);
    const qint64 end = std::min<qint64>({v + (n - v) / 2, n, initialTransformArray_.size()});
    return {first, end};
}

void WheelRotationEngine::setZoomOnItems()
{
    const auto [first, end] = visibleRingPositions();
    for (qint64 i = first; i < end; ++i) {
        QTransform t = initialTransformArray_.at(i);
        // The item now at this place becomes the one whose tap touchesEnded reports by tag. If the
        // place is out of sight, selectableIndex_ keeps its old value.
        if (i == kZoomedRingPosition) {
            t.scale(kZoomScale, kZoomScale);
            selectableIndex_ = turning_->itemAt(i).tag;
        }
        turning_->itemAt(i).transform = t;
    }
    notifyChanged(Animated::Yes);
}

void WheelRotationEngine::resetZoomOnItems()
{
    const auto [first, end] = visibleRingPositions();
    for (qint64 i = first; i < end; ++i) {
        turning_->itemAt(i).transform = initialTransformArray_.at(i);
    }
    notifyChanged(Animated::Yes);
}

void WheelRotationEngine::inertialEffectEnded()
{
    isInertialEffectOn_ = false;
    // Saved before the enlargement, so the stored pose stays at normal size.
    refillInitialTransforms();
    if (configuration_.zoomEffect) {
        setZoomOnItems();
    }
    if (delegate_ != nullptr) {
        delegate_->itemSelected(segment_);
    }
    previousAngle_ = 0.0F;
    const double start = segment_ * kSegmentSize;
    const double end = (segment_ + 1) * kSegmentSize;
    const double middle = end - kHalfSegment;
    qCDebug(lcWheel, "gone to segment %d - %.2f - %.2f - %.2f - %.2f", segment_, start, end, middle,
            (static_cast<double>(rotationTotal_) - middle) * M_PI / 180.0);
}

void WheelRotationEngine::stopGlide()
{
    if (host_ != nullptr) {
        host_->stopGlideTimer();
    }
}

void WheelRotationEngine::notifyChanged(Animated animated)
{
    if (host_ != nullptr) {
        host_->transformsChanged(animated);
    }
}

}  // namespace kivo
