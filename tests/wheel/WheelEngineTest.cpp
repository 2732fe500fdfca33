#include "palette/FamilyPalette.h"
#include "wheel/WheelRotationEngine.h"
#include "wheel/WheelScreenConfiguration.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cmath>

using namespace kivo;

namespace {

constexpr double kPi = 3.14159265358979323846;
const QPointF kCentre(180, 180);

// The wheel screen's configuration on a 360-point wheel picture.
WheelConfiguration wheelConfiguration()
{
    return wheelScreenConfiguration(1024, 704);
}

// A point at `degrees` (clockwise from east, y down) and `radius` about the
// wheel's centre.
QPointF at(double degrees, double radius = 150)
{
    const double a = degrees * kPi / 180.0;
    return kCentre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

class Recorder : public WheelScrollViewDelegate {
public:
    void itemSelected(qint64 index) override { calls.append(index); }
    QList<qint64> calls;
};

class Host : public WheelEngineHost {
public:
    void startGlideTimer() override
    {
        running = true;
        ++starts;
    }
    void stopGlideTimer() override { running = false; }
    void transformsChanged(Animated) override {}
    bool running = false;
    int starts = 0;
};

// One engine on a clock the test moves.
class Rig {
public:
    Rig() : engine([this] { return now; })
    {
        engine.setDelegate(&delegate);
        engine.setHost(&host);
        engine.loadView(wheelConfiguration(), QSizeF(360, 360));
    }

    void press(const QPointF& p) { engine.touchesBegan(p, 1); }
    void move(const QPointF& p, double seconds)
    {
        now += seconds;
        engine.touchesMoved(p);
        moved = true;
    }
    void release(const QPointF& p, double seconds)
    {
        now += seconds;
        engine.touchesEnded(p, moved ? 0 : 1);
        moved = false;
    }
    void tap(const QPointF& p)
    {
        press(p);
        release(p, 0.05);
    }
    // A finger on the circle of `radius` from one angle to another in
    // `steps` equal moves over `seconds`, lifted at the last point.
    void turn(double fromDegrees, double toDegrees, double seconds, int steps = 20, double radius = 150)
    {
        press(at(fromDegrees, radius));
        for (int i = 1; i <= steps; ++i) {
            move(at(fromDegrees + (toDegrees - fromDegrees) * i / steps, radius), seconds / steps);
        }
        release(at(toDegrees, radius), 0.0);
    }
    // Runs the glide the way the timer would; the number of ticks, or -1
    // when it has not ended after `limit` ticks.
    int glide(int limit = 3000)
    {
        int ticks = 0;
        while (engine.isInertialEffectOn()) {
            if (ticks == limit) {
                return -1;
            }
            now += WheelRotationEngine::kGlideInterval;
            engine.glideTick();
            ++ticks;
        }
        return ticks;
    }

    double now = 1.8e9;
    bool moved = false;
    Recorder delegate;
    Host host;
    WheelRotationEngine engine;
};

// The wheel's own turn on screen in degrees, clockwise positive, from its
// transform.
double wheelTurnDegrees(const WheelRotationEngine& engine)
{
    const QTransform& t = engine.turningElement().transform;
    return std::atan2(t.m12(), t.m11()) * 180.0 / kPi;
}

class WheelEngine : public ::testing::Test {
protected:
    void SetUp() override { QLoggingCategory::setFilterRules(QStringLiteral("kivo.wheel.debug=false")); }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

}  // namespace

TEST_F(WheelEngine, FreshWheelRestsOnSegmentZeroWithItsRingLaidOut)
{
    Rig rig;
    const WheelRotationEngine& e = rig.engine;
    EXPECT_EQ(e.segment(), 0);
    EXPECT_FLOAT_EQ(e.rotationTotal(), 12.86F);
    EXPECT_NEAR(e.rotationTotal(), WheelRotationEngine::kHalfSegment, 0.01);
    EXPECT_FLOAT_EQ(e.itemStep(), 13.0F);
    EXPECT_EQ(e.selectableIndex(), 3);
    EXPECT_EQ(FamilyPalette::familyForSegment(e.segment())->familyId, 4);

    const WheelScrollView& ring = e.turningElement();
    EXPECT_EQ(ring.radius(), 145);
    EXPECT_EQ(ring.upperBoundIndex(), -6);
    EXPECT_EQ(ring.lowerBoundIndex(), 6);
    ASSERT_EQ(ring.itemsImageViewArray.size(), 13);
    for (int i = 0; i < 13; ++i) {
        const WheelItem& item = ring.itemAt(i);
        EXPECT_EQ(item.tag, i);
        EXPECT_EQ(item.size, QSizeF(60, 40));
        // A fan over the right half: 6 at the east end of the diameter, 0 to
        // 5 above it, 7 to 12 below, 180 * (i - 6) / 13 degrees scaled by 3.14 / pi.
        const double t = 180.0 * (i - 6) / 13.0 * 3.14 / 180.0;
        EXPECT_NEAR(item.center.x(), 180 + 145 * std::cos(t), 1e-3) << i;
        EXPECT_NEAR(item.center.y(), 180 + 145 * std::sin(t), 1e-3) << i;
        // Only ring position 3 is enlarged.
        EXPECT_NEAR(item.transform.m11(), i == 3 ? 2.5 : 1.0, 1e-9) << i;
    }
    EXPECT_EQ(WheelRotationEngine::goodDegrees(-10.0F), 350.0F);
    EXPECT_EQ(WheelRotationEngine::goodDegrees(725.0F), 5.0F);
    EXPECT_EQ(WheelRotationEngine::goodDegrees(360.0F), 0.0F);
}

// Synthetic finger paths to the segment the wheel settles on and what the
// delegate hears.
TEST_F(WheelEngine, TouchPathsToSettledSegment)
{
    struct Case {
        const char* name;
        double from, to, seconds;
        double radius;
        bool glides;
        int segment;
    } cases[] = {
        // A finger moving counter-clockwise (falling angle) turns the wheel
        // counter-clockwise and raises the segment.
        {"slow turn one segment counter-clockwise", 20, -6, 2.0, 150, false, 1},
        {"slow turn two segments counter-clockwise", 20, -32, 2.0, 150, false, 2},
        {"slow turn clockwise past 0 wraps to 13", -10, 10, 2.0, 150, false, 13},
        {"slow turn crossing the left horizontal line", 170, 190, 2.0, 100, false, 13},
        {"fast swipe counter-clockwise glides on", 30, -30, 0.1, 150, true, 3},
        {"fast swipe clockwise glides on", -60, 0, 0.1, 150, true, 11},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.turn(c.from, c.to, c.seconds, 20, c.radius);
        EXPECT_EQ(rig.host.running, c.glides) << c.name;
        const float beforeGlide = rig.engine.rotationTotal();
        const int ticks = rig.glide();
        ASSERT_GE(ticks, 0) << c.name << ": the glide never ended";
        EXPECT_FALSE(rig.host.running) << c.name;
        EXPECT_EQ(rig.engine.segment(), c.segment) << c.name << " at " << rig.engine.rotationTotal();
        EXPECT_EQ(rig.delegate.calls, QList<qint64>{c.segment}) << c.name;
        if (c.glides) {
            // The glide goes on the way the finger went, by about 0.25
            // radians per item step of the last change.
            const double glided = rig.engine.rotationTotal() - beforeGlide;
            EXPECT_GT(ticks, 10) << c.name;
            EXPECT_EQ(glided > 0, c.to < c.from) << c.name;
            EXPECT_LT(std::abs(glided), 40.0) << c.name;
        }
        // The wheel stands where rotationTotal says: turned clockwise by
        // 12.86 - rotationTotal degrees.
        const double expectedTurn = std::remainder(12.86 - rig.engine.rotationTotal(), 360.0);
        EXPECT_NEAR(std::remainder(wheelTurnDegrees(rig.engine) - expectedTurn, 360.0), 0.0, 0.05) << c.name;
        // Every item stays upright: its transform undoes the wheel's turn
        // (the item at ring position 3 is also enlarged 2.5 times).
        const WheelScrollView& ring = rig.engine.turningElement();
        for (int i = 0; i < ring.itemsImageViewArray.size(); ++i) {
            const QTransform total = ring.itemAt(i).transform * ring.transform;
            const double scale = i == WheelRotationEngine::kZoomedRingPosition ? 2.5 : 1.0;
            EXPECT_NEAR(total.m11(), scale, 1e-4) << c.name << " item " << i;
            EXPECT_NEAR(total.m12(), 0.0, 1e-4) << c.name << " item " << i;
        }
    }
}

// As first built, a release just after the 0/360 wrap glided with an item
// index change of about +26: the wheel turned some 370 degrees the wrong way
// for several seconds. Taken the short way round the change is -2, and the
// wheel glides on clockwise by half a radian.
TEST_F(WheelEngine, SwipeAcrossTheWrapGlidesOnTheShortWay)
{
    Rig rig;
    rig.press(at(-5));
    rig.move(at(0), 0.02);   // rotationTotal 7.86, item index 1
    rig.move(at(15), 0.02);  // rotationTotal 352.86, item index 27
    EXPECT_NEAR(rig.engine.rotationTotal(), 352.86, 0.01);
    EXPECT_EQ(rig.engine.itemIndexChangeDiff(), 26);
    rig.release(at(15), 0.0);
    ASSERT_TRUE(rig.host.running);
    EXPECT_NEAR(rig.engine.inertialMaxAngle(), -0.5 - 20 * kPi / 180, 1e-4);

    double lowest = rig.engine.rotationTotal();
    int ticks = 0;
    while (rig.engine.isInertialEffectOn() && ticks < 3000) {
        rig.now += 0.01;
        rig.engine.glideTick();
        ++ticks;
        // Always clockwise: rotationTotal only falls.
        EXPECT_LE(rig.engine.rotationTotal(), lowest + 1e-3);
        lowest = std::min<double>(lowest, rig.engine.rotationTotal());
    }
    EXPECT_FALSE(rig.engine.isInertialEffectOn());
    EXPECT_LT(ticks, 100);
    EXPECT_NEAR(rig.engine.rotationTotal(), 352.86 - 0.5 * 180 / kPi, 0.6);
    EXPECT_EQ(rig.engine.segment(), 12);
    EXPECT_EQ(rig.delegate.calls, QList<qint64>{12});
}

// As first built, a glide whose start lay beyond its end stepped away from
// it and ran until the next touch. Here the finger went 40 degrees
// counter-clockwise, came back 10 and let go fast: the last item-index change
// is -1, so the glide ends 0.25 radians short of where it starts and steps
// back to it.
TEST_F(WheelEngine, GlideStartingBeyondItsEndStepsBackAndStops)
{
    Rig rig;
    rig.press(at(10));
    for (int i = 1; i <= 8; ++i) {
        rig.move(at(10 - 5 * i), 0.005);  // to -30
    }
    rig.move(at(-25), 0.005);
    rig.move(at(-20), 0.005);
    EXPECT_EQ(rig.engine.itemIndexChangeDiff(), -1);
    rig.release(at(-20), 0.0);
    ASSERT_TRUE(rig.host.running);
    const float start = rig.engine.inertialAngle();
    const float end = rig.engine.inertialMaxAngle();
    EXPECT_NEAR(start, 30 * kPi / 180, 1e-4);
    EXPECT_NEAR(end, start - 0.25, 1e-4);

    const int ticks = rig.glide();
    ASSERT_GE(ticks, 0) << "the glide ran away";
    EXPECT_LT(ticks, 120);
    EXPECT_NEAR(rig.engine.inertialAngle(), end, 0.011);
    EXPECT_NEAR(rig.engine.rotationTotal(), 12.86 + end * 180 / kPi, 0.7);
    EXPECT_EQ(rig.engine.segment(), 1);
    EXPECT_EQ(rig.delegate.calls, QList<qint64>{1});
}

TEST_F(WheelEngine, TapsOnItemsAndOnTheBareWheel)
{
    // The enlarged item at ring position 3 reports its tag, then the segment.
    {
        Rig rig;
        const QPointF enlarged = rig.engine.turningElement().itemAt(3).center;
        ASSERT_EQ(rig.engine.hitTest(enlarged).kind, WheelRotationEngine::HitKind::Item);
        rig.tap(enlarged + QPointF(60, 0));  // inside the enlarged picture only
        EXPECT_EQ(rig.delegate.calls, (QList<qint64>{3, 0}));
        EXPECT_FALSE(rig.host.running);
        EXPECT_NEAR(rig.engine.turningElement().itemAt(3).transform.m11(), 2.5, 1e-9);
    }
    // Another item is no tap target: only the segment.
    {
        Rig rig;
        rig.tap(rig.engine.turningElement().itemAt(6).center);
        EXPECT_EQ(rig.delegate.calls, QList<qint64>{0});
    }
    // The bare wheel never counts as an item, even when the item of tag 0
    // is the enlarged one; as first built, the wheel's own tag 0 was taken for
    // that item and reported before the segment.
    {
        Rig rig;
        rig.turn(0.5, -117.5, 3.0, 60);  // slow: rotationTotal about 130.86
        ASSERT_EQ(rig.engine.selectableIndex(), 0);
        const int segment = rig.engine.segment();
        EXPECT_EQ(segment, 5);
        rig.delegate.calls.clear();
        ASSERT_EQ(rig.engine.hitTest(kCentre).kind, WheelRotationEngine::HitKind::Wheel);
        rig.tap(kCentre);
        EXPECT_EQ(rig.delegate.calls, QList<qint64>{segment});
    }
}

TEST_F(WheelEngine, TouchDuringAGlideStopsItAndReportsTheSegmentFirst)
{
    Rig rig;
    rig.turn(30, -30, 0.1);
    ASSERT_TRUE(rig.host.running);
    for (int i = 0; i < 5; ++i) {
        rig.now += 0.01;
        rig.engine.glideTick();
    }
    const int segment = rig.engine.segment();
    rig.press(at(0.5, 120));
    EXPECT_FALSE(rig.host.running);
    EXPECT_FALSE(rig.engine.isInertialEffectOn());
    EXPECT_EQ(rig.delegate.calls, QList<qint64>{segment});
    // The new gesture turns from where the glide stopped.
    const float stoppedAt = rig.engine.rotationTotal();
    rig.move(at(-9.5, 120), 1.0);
    EXPECT_NEAR(rig.engine.rotationTotal(), stoppedAt + 10, 0.01);
    rig.release(at(-9.5, 120), 1.0);
    EXPECT_EQ(rig.host.starts, 1);
    EXPECT_EQ(rig.delegate.calls.size(), 2);
}

TEST_F(WheelEngine, SegmentFourteenInTheSliverBelow360)
{
    // Touch-down straight below the centre, then a clockwise move of exactly
    // `turn` degrees: rotationTotal becomes 372.86 - turn.
    struct Case {
        double turn;
        int segment;
    } cases[] = {{12.865, 14}, {12.875, 13}, {12.87, 14}, {13.5, 13}};
    for (const auto& c : cases) {
        Rig rig;
        rig.press(QPointF(180, 330));
        rig.move(at(90 + c.turn), 2.0);
        rig.release(at(90 + c.turn), 0.0);
        EXPECT_EQ(rig.engine.segment(), c.segment) << c.turn << " gives " << rig.engine.rotationTotal();
        EXPECT_EQ(rig.delegate.calls, QList<qint64>{c.segment}) << c.turn;
    }
    EXPECT_EQ(FamilyPalette::familyForSegment(14)->familyId, 4);
}

TEST_F(WheelEngine, TouchDownOnTheRightHorizontalStartsFromTheFirstMove)
{
    Rig rig;
    rig.press(QPointF(330, 180));  // angle exactly 0
    rig.move(at(-10), 0.5);
    EXPECT_FLOAT_EQ(rig.engine.rotationTotal(), 12.86F);
    rig.move(at(-20), 0.5);
    EXPECT_NEAR(rig.engine.rotationTotal(), 22.86, 0.01);
    rig.release(at(-20), 0.5);
    EXPECT_EQ(rig.delegate.calls, QList<qint64>{0});
}

// The platform counts no taps and its clock may not move between events: a
// gesture of no duration ends at once and starts no glide (as first built it
// divided by zero and glided).
TEST_F(WheelEngine, GestureOfNoDurationStartsNoGlide)
{
    Rig rig;
    rig.press(at(30));
    rig.move(at(0), 0.0);
    rig.move(at(-30), 0.0);
    rig.release(at(-30), 0.0);
    EXPECT_EQ(rig.host.starts, 0);
    EXPECT_EQ(rig.delegate.calls, QList<qint64>{2});
}

TEST_F(WheelEngine, WrappedItemIndexChange)
{
    struct Case {
        qint64 change, wrapped;
    } cases[] = {{0, 0}, {1, 1}, {-1, -1}, {3, 3}, {26, -2}, {27, -1}, {28, 0}, {-27, 1}, {-28, 0}, {-26, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(WheelRotationEngine::wrappedItemIndexChange(c.change, 13.0F), c.wrapped) << c.change;
    }
}

TEST_F(WheelEngine, KeypadTurnsGoOneFamilyAtATimeToItsMiddle)
{
    const auto middle = [](int segment) { return segment * WheelRotationEngine::kSegmentSize +
                                                 WheelRotationEngine::kHalfSegment; };
    {
        SCOPED_TRACE("fourteen turns on, then one back over the wrap");
        Rig rig;
        QList<qint64> expected;
        for (int i = 1; i <= 14; ++i) {
            rig.engine.turnByFamilies(1);
            EXPECT_EQ(rig.engine.segment(), i % 14);
            EXPECT_NEAR(rig.engine.rotationTotal(), middle(i % 14), 0.01);
            expected.append(i % 14);
        }
        rig.engine.turnByFamilies(-1);
        expected.append(13);
        EXPECT_EQ(rig.delegate.calls, expected);
        EXPECT_NEAR(rig.engine.rotationTotal(), middle(13), 0.02);  // the segments span 359.99 degrees
        // The item under the pointer is enlarged as after a touch.
        EXPECT_GT(std::hypot(rig.engine.turningElement().itemAt(WheelRotationEngine::kZoomedRingPosition)
                                 .transform.m11(),
                             rig.engine.turningElement().itemAt(WheelRotationEngine::kZoomedRingPosition)
                                 .transform.m12()),
                  2.0);
    }
    {
        SCOPED_TRACE("after a finger left it off the middle, and from the sliver below 360");
        Rig rig;
        rig.turn(0, -8, 2.0);
        ASSERT_EQ(rig.engine.segment(), 0);
        rig.engine.turnByFamilies(1);
        EXPECT_EQ(rig.engine.segment(), 1);
        EXPECT_NEAR(rig.engine.rotationTotal(), middle(1), 0.01);

        Rig sliver;
        sliver.press(QPointF(180, 330));
        sliver.move(at(90 + 12.865), 2.0);
        sliver.release(at(90 + 12.865), 0.0);
        ASSERT_EQ(sliver.engine.segment(), 14);
        sliver.engine.turnByFamilies(1);
        EXPECT_EQ(sliver.engine.segment(), 1);
    }
    {
        SCOPED_TRACE("a turn during a glide stops it first");
        Rig rig;
        rig.turn(30, -30, 0.1);
        ASSERT_TRUE(rig.host.running);
        rig.engine.glideTick();
        const int glidedTo = rig.engine.segment();
        rig.engine.turnByFamilies(1);
        EXPECT_FALSE(rig.host.running);
        EXPECT_FALSE(rig.engine.isInertialEffectOn());
        ASSERT_EQ(rig.delegate.calls.size(), 2);
        EXPECT_EQ(rig.delegate.calls[0], glidedTo);
        EXPECT_EQ(rig.delegate.calls[1], (glidedTo + 1) % 14);
    }
}
