// Large text on real widgets: fonts scaled as their code sets them, a font
// made from a scaled one not scaled twice, the normal size given back, and
// styled text at its label's scale.
#include "platform/ui/StyledText.h"
#include "platform/ui/TextScale.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace kivo {
namespace {

qreal sizeOf(const QWidget* widget)
{
    const QFont& font = widget->font();
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

TEST(TextScale, FontsGrowAsTheyAreSetOnceEachAndComeBackAtOne)
{
    QWidget canvas;
    canvas.resize(400, 300);
    auto* before = new QLabel(QStringLiteral("before"), &canvas);
    QFont pixels;
    pixels.setPixelSize(20);
    before->setFont(pixels);
    TextScale scale;
    scale.setCanvas(&canvas);
    scale.setValue(TextScale::kLarge);
    // On show when the scale changed.
    EXPECT_EQ(sizeOf(before), 30);

    // Set while it is on: scaled at once, so a layout measures the large
    // font; a font made from the scaled one keeps its size.
    auto* after = new QLabel(QStringLiteral("after"), &canvas);
    QFont points;
    points.setPointSizeF(12);
    after->setFont(points);
    EXPECT_DOUBLE_EQ(sizeOf(after), 18);
    QFont spaced = after->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    after->setFont(spaced);
    EXPECT_DOUBLE_EQ(sizeOf(after), 18);
    EXPECT_EQ(after->font().letterSpacing(), 3);
    EXPECT_DOUBLE_EQ(TextScale::scaleOf(after), 1.5);

    // A child that inherits its parent's scaled font is not scaled again.
    auto* child = new QLabel(QStringLiteral("child"), after);
    child->show();
    canvas.show();
    EXPECT_DOUBLE_EQ(sizeOf(child), 18);

    // Styled runs at the label's scale.
    auto* styled = new QLabel(&canvas);
    styled->setFont(pixels);
    QFont run;
    run.setPixelSize(14);
    StyledText().append(QStringLiteral("Brand"), run).applyTo(styled);
    EXPECT_TRUE(styled->text().contains(QLatin1String("font-size:21px"))) << styled->text().toStdString();

    scale.setValue(TextScale::kNormal);
    EXPECT_EQ(sizeOf(before), 20);
    EXPECT_DOUBLE_EQ(sizeOf(after), 12);
    EXPECT_EQ(after->font().letterSpacing(), 3);
    EXPECT_DOUBLE_EQ(sizeOf(child), 12);
    // Off, a font set stays as set.
    QFont again;
    again.setPixelSize(16);
    before->setFont(again);
    EXPECT_EQ(sizeOf(before), 16);
}

TEST(TextScale, LinesHeightKeepsTheNormalHeightAndGrowsWithTheFont)
{
    QLabel label(QStringLiteral("two lines"));
    QFont font;
    font.setPixelSize(14);
    label.setFont(font);
    EXPECT_EQ(TextScale::linesHeight(&label, 2, 44), 44);
    font.setPixelSize(40);
    label.setFont(font);
    EXPECT_GE(TextScale::linesHeight(&label, 2, 44), 80);
}

}  // namespace
}  // namespace kivo
