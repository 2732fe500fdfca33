#pragma once

#include "platform/ui/Animated.h"
#include "wheel/WheelScrollView.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kivo {

// Receives the wheel's one output: the segment it came to rest on (0 to 13,
// 14 in a sliver just below 360 degrees), or, after a tap on the enlarged
// item, that item's tag.
class WheelScrollViewDelegate {
public:
    virtual ~WheelScrollViewDelegate() = default;
    virtual void itemSelected(qint64 index) = 0;
    // Select on the keypad while the wheel has the focus ring: open what
    // the wheel shows. Nothing by default.
    virtual void wheelActivated() {}
};

// What the engine asks of whoever shows it: a repeating glide timer (every
// glideInterval seconds, calling glideTick()) and a redraw after its
// transforms change (animated for the enlargement of the reading item).
class WheelEngineHost {
public:
    virtual ~WheelEngineHost() = default;
    virtual void startGlideTimer() = 0;
    virtual void stopGlideTimer() = 0;
    virtual void transformsChanged(Animated animated) = 0;
};

// The wheel's configuration, set by its owner before loading.
struct WheelConfiguration {
    QStringList itemsArray;
    qint64 angle = 0;
    qint64 noOfVisibleItems = 0;
    qint64 itemSize = 0;
    bool isItemImageLandscape = false;
    qint64 radiusOffset = 0;
    bool zoomEffect = false;
    double zoomFactor = 0;
    qint64 bufferElements = 0;
    qint64 wheelViewWidth = 0;
    qint64 wheelViewHeight = 0;
};

// The arithmetic of the fragrance wheel, apart from any widget: fed with
// touch points (in the engine's coordinates, points, y down) and times from
// its clock, it turns the wheel and its ring of upright item pictures, lets a
// fast release glide on, and tells its delegate the segment it stopped on.
//
// Angles from atan2 grow clockwise on screen; rotationTotal, in degrees, grows
// while the wheel turns counter-clockwise. One segment is 359.99 / 14 degrees.
//
// Three faults of the wheel as it was first built are mended here: a glide
// that starts beyond its end steps back to it instead of running until the
// next touch; at the 0/360 wrap the glide takes the item-index change the
// short way round instead of about 400 degrees the wrong way; and only an
// item picture counts as a tap target, never the bare wheel.
//
// Ownership: owns its turning element; the delegate and host are borrowed
// and must outlive the engine or be cleared. Threads: main thread only.
class WheelRotationEngine {
public:
    // Seconds since 1970.
    using Clock = std::function<double()>;

    static constexpr double kSegmentSize = 359.99 / 14.0;  // 25.71357142857143
    static constexpr double kHalfSegment = 12.856785714285715;
    static constexpr float kInitialRotationTotal = 12.86F;
    static constexpr double kGlideSpeed = 500.0;       // points per second
    static constexpr double kGlideInterval = 0.01;     // seconds
    static constexpr double kGlidePerItemStep = 0.25;  // radians
    static constexpr int kZoomedRingPosition = 3;
    static constexpr double kZoomScale = 2.5;

    // What a touch went down on.
    enum class HitKind { Item, Wheel };
    struct Hit {
        HitKind kind = HitKind::Wheel;
        int tag = 0;
        int item = -1;  // index into turningElement().items(), -1 for the wheel
    };

    explicit WheelRotationEngine(Clock clock = {});
    ~WheelRotationEngine();

    // The system clock, in seconds since 1970.
    static double systemNow();

    void setDelegate(WheelScrollViewDelegate* delegate) { delegate_ = delegate; }
    void setHost(WheelEngineHost* host) { host_ = host; }

    // Builds the turning element and its ring for a wheel picture of
    // `wheelSize`; once, before any touch.
    void loadView(const WheelConfiguration& configuration, const QSizeF& wheelSize);
    bool isLoaded() const { return turning_ != nullptr; }

    // Touches, one at a time. The tap count is 1 for a press that has not
    // moved and 0 for one that has (the platform counts no taps); 2 for the
    // second press of a double tap.
    void touchesBegan(const QPointF& location, int tapCount);
    void touchesMoved(const QPointF& location);
    void touchesEnded(const QPointF& location, int tapCount);
    void touchesCancelled();

    // Turns the wheel by `families` whole families (-1 back, +1 on), to the
    // middle of that family's segment, the short way round, and reports the
    // segment as a touch that came to rest there would (the keypad's turn).
    void turnByFamilies(int families);

    // One step of the glide; the host's timer calls it every kGlideInterval.
    void glideTick();

    // The topmost item picture under `location`, else the bare wheel.
    Hit hitTest(const QPointF& location) const;

    // goodDegrees: folds an angle in degrees into [0, 360).
    static float goodDegrees(float degrees);

    // State, for drawing and for tests.
    const WheelScrollView& turningElement() const { return *turning_; }
    const QList<QTransform>& initialTransformArray() const { return initialTransformArray_; }
    float rotationTotal() const { return rotationTotal_; }
    int segment() const { return segment_; }
    int selectableIndex() const { return selectableIndex_; }
    qint64 itemChangeIndex() const { return itemChangeIndex_; }
    qint64 itemIndexChangeDiff() const { return itemIndexChangeDiff_; }
    float angleDiff() const { return angleDiff_; }
    float previousAngle() const { return previousAngle_; }
    bool isTapped() const { return isTapped_; }
    bool isInertialEffectOn() const { return isInertialEffectOn_; }
    float inertialAngle() const { return inertialAngle_; }
    float inertialMaxAngle() const { return inertialMaxAngle_; }
    float touchDownAngle() const { return touchDownAngle_; }
    const WheelConfiguration& configuration() const { return configuration_; }
    // The item step in degrees: angle / noOfVisibleItems in whole numbers.
    float itemStep() const { return itemStep_; }

    // The item-index change a glide goes by: `change` taken the short way
    // round a whole turn of item steps.
    static qint64 wrappedItemIndexChange(qint64 change, float itemStep);

private:
    float angleAbout(const QPointF& location) const;
    void rotateWheelWithAngleDiff(float x);
    void moveInitialTransforms(qint64 k);
    void refillInitialTransforms();
    // The ring positions in sight, [first, end): the middle noOfVisibleItems
    // of the ring, as far as they have a resting transform.
    std::pair<qint64, qint64> visibleRingPositions() const;
    void setZoomOnItems();
    void resetZoomOnItems();
    void inertialEffectEnded();
    void stopGlide();
    void notifyChanged(Animated animated);

    Clock clock_;
    WheelScrollViewDelegate* delegate_ = nullptr;
    WheelEngineHost* host_ = nullptr;
    WheelConfiguration configuration_;
    std::unique_ptr<WheelScrollView> turning_;

    QTransform initialTransform_;
    QList<QTransform> initialTransformArray_;
    float rotationTotal_ = kInitialRotationTotal;
    float previousAngle_ = 0.0F;
    float angleDiff_ = 0.0F;
    int segment_ = 0;
    qint64 itemChangeIndex_ = 0;
    qint64 prevItemIndex_ = 0;
    qint64 itemIndexChangeDiff_ = 0;
    int selectableIndex_ = 0;
    bool isTapped_ = false;
    bool isInertialEffectOn_ = false;
    float inertialAngle_ = 0.0F;
    float inertialMaxAngle_ = 0.0F;
    double dragStartTime_ = 0.0;
    double dragTime_ = 0.0;
    QPointF lastMovedPoint_;
    // The angle of the touch-down point about the centre. Kept per engine:
    // only one wheel shows at a time, but tests build several.
    float touchDownAngle_ = 0.0F;
    Hit touchHit_;
    float itemStep_ = 0.0F;
};

}  // namespace kivo
