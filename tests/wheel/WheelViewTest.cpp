#include "wheel/WheelScreenConfiguration.h"
#include "wheel/WheelScrollViewManager.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace kivo;

namespace {

class Recorder : public WheelScrollViewDelegate {
public:
    void itemSelected(qint64 index) override { calls.append(index); }
    QList<qint64> calls;
};

// The wheel widget as the wheel screen configures it, shown on the offscreen
// platform, on a clock the test moves.
class WheelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kivo.wheel.debug=false"));
        top_.resize(1300, 1300);
        wheel_ = new WheelScrollViewManager(&top_, [this] { return now_; });
        wheel_->configuration() = wheelScreenConfiguration(1024, 704);
        wheel_->setGeometry(0, 0, 1300, 1300);
        wheel_->setWheelOrigin(QPointF(40, 50));
        wheel_->setDelegate(&delegate_);
        wheel_->loadView();
        top_.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    QPoint at(double degrees, double radius) const
    {
        const double a = degrees * M_PI / 180.0;
        const QPointF centre(wheel_->wheelSize().width() / 2, wheel_->wheelSize().height() / 2);
        return (wheel_->wheelOrigin() + centre + QPointF(radius * std::cos(a), radius * std::sin(a))).toPoint();
    }

    static void run(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    double now_ = 1.8e9;
    QWidget top_;
    WheelScrollViewManager* wheel_ = nullptr;
    Recorder delegate_;
};

}  // namespace

// A fast flick glides on the widget's own 0.01-second timer; every frame is
// drawn from the pictures rendered once, and the reading item is enlarged
// again after the wheel settles.
TEST_F(WheelViewTest, FlickGlidesOnItsTimerFromPicturesRenderedOnce)
{
    ASSERT_EQ(wheel_->wheelSize(), QSizeF(830, 830));
    wheel_->repaint();
    const int renders = wheel_->pixmapRenderCount();
    EXPECT_EQ(renders, 1);
    const QRect area = wheel_->wheelArea();
    EXPECT_TRUE(wheel_->rect().contains(area));
    EXPECT_LT(area.width(), wheel_->width());

    QTest::mousePress(wheel_, Qt::LeftButton, {}, at(30, 100));
    for (int i = 1; i <= 6; ++i) {
        now_ += 0.01;
        QTest::mouseMove(wheel_, at(30 - 10 * i, 100));
    }
    // During the gesture no item is enlarged.
    const int enlarged = wheel_->engine().turningElement().itemsImageViewArray.at(3);
    EXPECT_NEAR(wheel_->engine().turningElement().items().at(enlarged).transform.m11(),
                wheel_->engine().turningElement().transform.m11(), 1e-6);
    QTest::mouseRelease(wheel_, Qt::LeftButton, {}, at(-30, 100));
    ASSERT_TRUE(wheel_->isGliding());
    QElapsedTimer clock;
    clock.start();
    while (wheel_->isGliding() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_FALSE(wheel_->isGliding());
    ASSERT_EQ(delegate_.calls.size(), 1);
    EXPECT_EQ(delegate_.calls.first(), wheel_->engine().segment());
    EXPECT_GE(wheel_->engine().segment(), 2);

    // Once the 0.25-second enlargement has run, the reading item stands 2.5
    // times enlarged.
    const int item = wheel_->engine().turningElement().itemsImageViewArray.at(3);
    const auto scaleOf = [&](const QTransform& t) { return std::hypot(t.m11(), t.m12()); };
    run(350);
    EXPECT_NEAR(scaleOf(wheel_->displayedTransform(item)), 2.5, 1e-6);
    wheel_->repaint();
    EXPECT_EQ(wheel_->pixmapRenderCount(), renders) << "no picture is rendered again while turning";
}

// A press that has moved is no tap: a drag that ends on the enlarged item
// does not report it.
TEST_F(WheelViewTest, PressThatMovedIsNoTap)
{
    const WheelRotationEngine& engine = wheel_->engine();
    const WheelItem& item = engine.turningElement().itemAt(3);
    const QPoint centre = (item.center + wheel_->wheelOrigin() + QPointF(55, 0)).toPoint();
    ASSERT_EQ(engine.hitTest(centre - wheel_->wheelOrigin()).tag, engine.selectableIndex());
    QTest::mousePress(wheel_, Qt::LeftButton, {}, centre);
    now_ += 1.0;
    QTest::mouseMove(wheel_, centre + QPoint(0, 3));
    now_ += 1.0;
    QTest::mouseMove(wheel_, centre);
    now_ += 1.0;
    QTest::mouseRelease(wheel_, Qt::LeftButton, {}, centre);
    EXPECT_EQ(delegate_.calls, QList<qint64>{0});

    delegate_.calls.clear();
    QTest::mouseClick(wheel_, Qt::LeftButton, {}, centre);
    EXPECT_EQ(delegate_.calls, (QList<qint64>{engine.selectableIndex(), 0}));
}
