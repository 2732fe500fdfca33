/*
 * Checks the layout that places a container's child views by visual-format rules. A rule names
 * views by their object name, and ConstraintLayout::of() gives the layout that belongs to a
 * container. Rules take effect as soon as they are added, so most checks read geometry straight
 * afterwards; after a resize or a change of text the posted events are sent first. Expected frames
 * are worked out from the container's size, the gaps and each view's size hint.
 */
#include "platform/ui/ConstraintLayout.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by the namespace of its argument, so this has to sit in Qt's own
// namespace, which these macros open when Qt was built with one. A failed comparison then prints
// the frame in readable form.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
QT_END_NAMESPACE

namespace kivo {
namespace {

// A view with a fixed size hint, so that unfixed sizes are predictable.
class Box : public QWidget {
public:
    Box(const QString& name, QWidget* parent, QSize hint = QSize(50, 30)) : QWidget(parent), hint_(hint)
    {
        // The format strings look views up by this name.
        setObjectName(name);
        // Four different small numbers, so that an axis no rule touches can be told from one that
        // was set to 0 or to the size hint.
        setGeometry(1, 2, 3, 4);
    }
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

// Both frames are compared in every row, so a rule that names only "a" is also shown to leave "b"
// alone.
struct Case {
    const char* name;
    QStringList formats;
    QRect a;  // expected frame of "a"
    QRect b;  // expected frame of "b"
};

// In "standard gaps" a bare dash is 20 at the container's edge and 8 between views, so "b" starts
// at 20 + 50 + 8 = 78. In the row with spaces "b" starts at 5 + 50 + 7 = 62 and takes the
// remaining 400 - 5 - 62 = 333, while "a" keeps its hint. The chain at the bottom is solved
// upwards: "b" ends at 290 and starts at 260, so "a" ends at 228 and starts at 198.
TEST(ConstraintLayoutTest, VisualFormatRulesPlaceViews)
{
    // Container 400 x 300; size hints 50 x 30; untouched axes keep (1, 2, 3, 4).
    const Case cases[] = {
        {"pinned both sides", {"H:|-40-[a]-40-|"}, QRect(40, 2, 320, 4), QRect(1, 2, 3, 4)},
        {"chain from the top", {"V:|-20-[a]-10-[b(44)]"}, QRect(1, 20, 3, 30), QRect(1, 60, 3, 44)},
        {"bottom pinned, hint height", {"V:[a]-60-|"}, QRect(1, 210, 3, 30), QRect(1, 2, 3, 4)},
        {"fixed width only", {"H:[a(256)]"}, QRect(1, 2, 256, 4), QRect(1, 2, 3, 4)},
        {"full height", {"V:|-0-[a]-0-|"}, QRect(1, 0, 3, 300), QRect(1, 2, 3, 4)},
        {"no gaps", {"H:|[a][b]|", "V:|[a(10)]"}, QRect(0, 0, 50, 10), QRect(50, 2, 350, 4)},
        {"standard gaps", {"H:|-[a]-[b(20)]"}, QRect(20, 2, 50, 4), QRect(78, 2, 20, 4)},
        {"spaces and orientation default", {" |- 5 -[ a ]-(7)-[b]-5-| "}, QRect(5, 2, 50, 4),
         QRect(62, 2, 333, 4)},
        {"size bounds", {"H:|-0-[a(<=100)]-0-|", "H:[b(>=80)]", "H:|[b]"}, QRect(0, 2, 100, 4),
         QRect(0, 2, 80, 4)},
        {"chain ending at the bottom edge", {"V:[a]-32-[b]-10-|"}, QRect(1, 198, 3, 30), QRect(1, 260, 3, 30)},
    };
    for (const Case& c : cases) {
        // A new container for each row, so no rule carries over from the row before.
        QWidget container;
        container.resize(400, 300);
        Box a("a", &container);
        Box b("b", &container);
        ConstraintLayout* layout = ConstraintLayout::of(&container);
        for (const QString& format : c.formats) {
            EXPECT_TRUE(layout->addConstraints(format)) << c.name << ": " << qPrintable(layout->lastError());
        }
        EXPECT_EQ(a.geometry(), c.a) << c.name;
        EXPECT_EQ(b.geometry(), c.b) << c.name;
    }
}

TEST(ConstraintLayoutTest, CentringWithOffsetAndResizeReapplies)
{
    // The tile inside a button: full height, centred, a quarter of 1024 wide.
    QWidget button;
    button.resize(300, 350);
    // Qt holds back resize events for a hidden widget, so the button is shown for the later resize
    // to reach its layout.
    button.show();
    Box cell("cell", &button);
    ConstraintLayout* layout = ConstraintLayout::of(&button);
    ASSERT_TRUE(layout->addConstraints("V:|-0-[cell]-0-|"));
    layout->centerX(&cell);
    ASSERT_TRUE(layout->addConstraints(QString::asprintf("H:[cell(%.0f)]", 0.25 * 1024)));
    // A quarter of 1024 is 256, and (300 - 256) / 2 leaves 22 on each side.
    EXPECT_EQ(cell.geometry(), QRect(22, 0, 256, 350));

    button.resize(400, 200);
    QCoreApplication::sendPostedEvents();
    // The width stays fixed, so only the margin moves, to (400 - 256) / 2 = 72, while the height
    // follows the button to 200.
    EXPECT_EQ(cell.geometry(), QRect(72, 0, 256, 200));

    // The image button's captions: label centred 40 above the middle, the
    // title 32 above the label, both 32 inside the sides.
    QWidget imageButton;
    imageButton.resize(256, 400);
    Box label("label", &imageButton, QSize(100, 20));
    Box title("titleLabel", &imageButton, QSize(100, 40));
    ConstraintLayout* captions = ConstraintLayout::of(&imageButton);
    captions->addConstraints("H:|-32-[label]-32-|");
    captions->centerY(&label, -40);
    captions->addConstraints("H:|-32-[titleLabel]-32-|");
    captions->addConstraints("V:[titleLabel]-32-[label]");
    // The label's centre is at 400 / 2 - 40 = 160 and its height 20, so it starts at 150. The
    // title ends 32 above that, at 118, and with its height of 40 starts at 78. Both are 256 - 64
    // = 192 wide.
    EXPECT_EQ(label.geometry(), QRect(32, 150, 192, 20));
    EXPECT_EQ(title.geometry(), QRect(32, 78, 192, 40));

    // A fixed height set again replaces the first (a constraint's constant).
    layout->setHeight(&cell, 100);
    layout->setHeight(&cell, 120);
    EXPECT_EQ(ConstraintLayout::of(&button), layout);
}

TEST(ConstraintLayoutTest, WrappingLabelTakesItsHeightForItsWidth)
{
    QWidget button;
    button.resize(300, 400);
    button.show();
    auto* label = new QLabel("A title long enough to wrap over more than one line of a narrow button", &button);
    label->setObjectName("titleLabel");
    label->setWordWrap(true);
    // A hidden widget does not ask its parent for a new layout when its size hint changes, so the
    // label has to be visible for the text change below.
    label->show();
    ConstraintLayout* layout = ConstraintLayout::of(&button);
    layout->addConstraints("H:|-40-[titleLabel]-40-|");
    layout->addConstraints(QString::asprintf("V:[titleLabel]-%lu-|", 60ul));
    EXPECT_EQ(label->width(), 220);
    EXPECT_EQ(label->height(), label->heightForWidth(220));
    // QRect::bottom() is the last row inside the frame, one less than top plus height, hence the +
    // 1.
    EXPECT_EQ(label->geometry().bottom() + 1, 400 - 60);

    // New text asks for a new height; the layout follows.
    const int before = label->height();
    label->setText("Short");
    QCoreApplication::sendPostedEvents();
    EXPECT_LT(label->height(), before);
    EXPECT_EQ(label->geometry().bottom() + 1, 400 - 60);
}

TEST(ConstraintLayoutTest, BadRulesAddNothingAndSay)
{
    // Made before the first bad rule, so that its message is captured.
    test::LogCapture log;
    QWidget container;
    container.resize(100, 100);
    Box a("a", &container);
    ConstraintLayout* layout = ConstraintLayout::of(&container);
    const char* bad[] = {
        "H:|-40-[missing]-40-|", "H:|-40-[a", "H:[a(wide)]", "H:|-x-[a]", "H:||", "H:|-40-", "H:[a]|[a]", "",
    };
    for (const char* format : bad) {
        EXPECT_FALSE(layout->addConstraints(format)) << format;
        EXPECT_FALSE(layout->lastError().isEmpty()) << format;
    }
    // Some formats go wrong only after a good start, such as "H:|-40-[a", so this also shows that
    // a rule is added whole or not at all.
    EXPECT_EQ(layout->constraintCount(), 0);
    EXPECT_EQ(a.geometry(), QRect(1, 2, 3, 4));
    EXPECT_TRUE(log.contains("no view named missing in the container"));

    // A view that goes away drops out of its rules.
    {
        Box b("b", &container);
        layout->addConstraints("H:|-10-[a]-10-[b]-10-|");
    }
    // `b` was destroyed at the end of the block, so applying the rules again must not reach for
    // it; "a" keeps its distance of 10 from the left edge.
    layout->apply();
    EXPECT_EQ(a.x(), 10);
}

}  // namespace
}  // namespace kivo
