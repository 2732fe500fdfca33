// The similar-fragrances grid as one drawn widget: where its texts go at the
// usual and the large text scale, taps, and what the keypad, speech and a
// screen reader make of its cells.
#include "platform/ui/AccessibleNames.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/SpokenText.h"
#include "presentation/SimilarFragrancesGrid.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

using Cell = SimilarFragrancesGrid::Cell;

Cell tile(int tag, const QString& name, const QString& brandName)
{
    Cell cell;
    cell.kind = Cell::Kind::Fragrance;
    cell.tag = tag;
    cell.identifier = QStringLiteral("recommendation_%1").arg(tag);
    auto fragrance = std::make_shared<Fragrance>();
    fragrance->name = name;
    fragrance->genderId = 1;
    fragrance->newFragrance = true;
    fragrance->onlineOnly = true;
    cell.fragrance = fragrance;
    auto brand = std::make_shared<Brand>();
    brand->brandName = brandName;
    cell.brand = brand;
    cell.accessibleName = name + QStringLiteral(", ") + brandName;
    return cell;
}

Cell picture(int tag, const QString& title, const QString& label)
{
    Cell cell;
    cell.kind = Cell::Kind::Picture;
    cell.tag = tag;
    cell.identifier = QStringLiteral("button_%1").arg(tag);
    cell.image = QStringLiteral("button_scent");
    cell.title = title;
    cell.label = label;
    cell.accessibleName = title.isEmpty() ? label : title;
    return cell;
}

class SimilarFragrancesGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas_.resize(1024, 768);
        grid_ = new SimilarFragrancesGrid(&canvas_);
        // A little taller than its two rows, to tap below them.
        grid_->setGeometry(0, 0, 1024, 740);
        // Long words on purpose: at the large scale they must wrap or be
        // shortened within their cell, never run out of it.
        grid_->setCells({picture(0, {}, QStringLiteral("Aromatic Fougère Orientals")),
                         tile(4, QStringLiteral("Eau de Parfum Intense Absolue Extraordinaire Millésime Édition Collector Limitée"),
                              QStringLiteral("Maison Extraordinairement Longue")),
                         picture(2, {}, QStringLiteral("Studio Raviaris")), Cell{},
                         tile(6, QStringLiteral("Velia"), QStringLiteral("Norostin")), Cell{},
                         picture(3, QStringLiteral("His matching scents for every day"), {}),
                         tile(7, QStringLiteral("Auréra"), QStringLiteral("Bravalle"))});
        canvas_.show();
    }

    // Every text of every cell fits its rectangle, and every rectangle its cell.
    void expectNothingCut(qreal scale)
    {
        SCOPED_TRACE(scale);
        for (int i = 0; i < grid_->cells().size(); ++i) {
            const Cell& cell = grid_->cells()[i];
            const QRect inside(QPoint(0, 0), grid_->cellRect(i).size());
            const SimilarFragrancesGrid::TextRects rects = grid_->textRects(i);
            const struct {
                QRect rect;
                QString text;
                QFont font;
                int flags;
            } texts[] = {
                {rects.brand, cell.brand ? cell.brand->brandName : QString(), SimilarFragrancesGrid::brandFont(scale),
                 Qt::AlignCenter},
                {rects.name, cell.fragrance ? cell.fragrance->name : QString(), SimilarFragrancesGrid::nameFont(scale),
                 Qt::AlignCenter | Qt::TextWordWrap},
                {rects.title, cell.title, SimilarFragrancesGrid::captionFont(scale), Qt::AlignCenter | Qt::TextWordWrap},
                {rects.label, cell.label.toUpper(), SimilarFragrancesGrid::captionFont(scale),
                 Qt::AlignCenter | Qt::TextWordWrap},
            };
            for (const auto& t : texts) {
                if (t.text.isEmpty()) {
                    continue;
                }
                SCOPED_TRACE(t.text.toStdString());
                EXPECT_TRUE(inside.contains(t.rect)) << i;
                const QString shown = SimilarFragrancesGrid::fittedText(t.text, t.font, t.rect.size(), t.flags);
                const QRect needed = QFontMetrics(t.font).boundingRect(QRect(QPoint(0, 0), t.rect.size()),
                                                                       t.flags, shown);
                EXPECT_LE(needed.width(), t.rect.width());
                EXPECT_LE(needed.height(), t.rect.height());
            }
        }
    }

    QWidget canvas_;
    SimilarFragrancesGrid* grid_ = nullptr;
};

TEST_F(SimilarFragrancesGridTest, TextsFitTheirCellsAtTheUsualAndTheLargeScale)
{
    // The usual scale keeps the tile's designed rows: 92 points of text at
    // the foot of a 350-point row.
    EXPECT_EQ(grid_->rowHeight(), SimilarFragrancesGrid::kRowHeight);
    EXPECT_EQ(grid_->contentHeight(), 2 * SimilarFragrancesGrid::kRowHeight);
    const SimilarFragrancesGrid::TextRects usual = grid_->textRects(1);
    EXPECT_EQ(usual.brand, QRect(10, 258, 236, 22));
    EXPECT_EQ(usual.name, QRect(10, 280, 236, 44));
    EXPECT_EQ(usual.marker, QRect(10, 326, 236, 18));
    expectNothingCut(1.0);
    // The name too long for two lines ends in an ellipsis.
    const QString shown = SimilarFragrancesGrid::fittedText(grid_->cells()[1].fragrance->name,
                                                            SimilarFragrancesGrid::nameFont(1.0), usual.name.size(),
                                                            Qt::AlignCenter | Qt::TextWordWrap);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();

    grid_->setTextScale(1.5);
    const SimilarFragrancesGrid::TextRects large = grid_->textRects(1);
    // Rows of text as high as the larger fonts' lines need.
    EXPECT_GE(large.name.height(), 2 * QFontMetrics(SimilarFragrancesGrid::nameFont(1.5)).lineSpacing());
    EXPECT_GT(large.brand.height(), usual.brand.height());
    // The tile's texts take more of the row, its picture less.
    EXPECT_GT(grid_->rowHeight() - large.brand.top(), SimilarFragrancesGrid::kRowHeight - usual.brand.top());
    EXPECT_EQ(grid_->contentHeight(), 2 * grid_->rowHeight());
    expectNothingCut(1.5);

    // Back to the usual scale, the usual rows again.
    grid_->setTextScale(1.0);
    EXPECT_EQ(grid_->textRects(1).name, usual.name);
}

TEST_F(SimilarFragrancesGridTest, ATapOnACellGivesItsTagAndEmptyCellsDoNothing)
{
    QSignalSpy taps(grid_, &SimilarFragrancesGrid::tapped);
    const struct {
        const char* name;
        QPoint press;
        QPoint release;
        QList<int> tags;
    } cases[] = {
        {"a tile", QPoint(300, 100), QPoint(310, 120), {4}},
        {"a picture button on the second row", QPoint(600, 400), QPoint(600, 400), {3}},
        {"an empty cell", QPoint(900, 100), QPoint(900, 100), {}},
        {"a release on another cell", QPoint(300, 100), QPoint(600, 100), {}},
        {"below the rows", QPoint(10, 720), QPoint(10, 720), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taps.clear();
        QTest::mousePress(grid_, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(grid_, Qt::LeftButton, {}, c.release);
        QList<int> tags;
        for (const QList<QVariant>& tap : taps) {
            tags << tap.at(0).toInt();
        }
        EXPECT_EQ(tags, c.tags);
    }
    EXPECT_EQ(grid_->cellAt(QPoint(256, 350)), 5);
    EXPECT_EQ(grid_->cellRect(5), QRect(256, 350, 256, 350));
}

TEST_F(SimilarFragrancesGridTest, TheKeypadMovesFromCellToCellAndTheRingFramesTheCell)
{
    FocusRing ring(&canvas_);
    ring.track(grid_);
    // The parts are the cells that do something, in reading order.
    ASSERT_EQ(grid_->keypadPartCount(), 6);
    EXPECT_EQ(grid_->keypadCurrentPart(), 0);
    EXPECT_EQ(ring.geometry(), grid_->cellRect(0).adjusted(-FocusRing::kWidth, -FocusRing::kWidth, FocusRing::kWidth,
                                                            FocusRing::kWidth) &
                                   canvas_.rect());
    EXPECT_FALSE(grid_->keypadTurn(-1));
    QStringList reached{grid_->keypadDescription()};
    while (grid_->keypadTurn(1)) {
        reached << grid_->keypadDescription();
    }
    const QString longTile = grid_->cells()[1].fragrance->name + ", Maison Extraordinairement Longue";
    EXPECT_EQ(reached, QStringList({"Aromatic Fougère Orientals", longTile, "Studio Raviaris", "Velia, Norostin", "His matching scents for every day",
                                    "Auréra, Bravalle"}));
    // The last cell, past the empty one: the ring goes with it.
    ring.track(grid_);
    EXPECT_EQ(ring.geometry(), grid_->cellRect(7).adjusted(-FocusRing::kWidth, -FocusRing::kWidth, FocusRing::kWidth,
                                                            FocusRing::kWidth) &
                                   canvas_.rect());
    QSignalSpy taps(grid_, &SimilarFragrancesGrid::tapped);
    grid_->keypadActivate();
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.first().at(0).toInt(), 7);
    // Spoken as a button, and a page read out reads every cell.
    EXPECT_TRUE(SpokenText::describe(grid_).startsWith("Auréra, Bravalle, ")) << SpokenText::describe(grid_).toStdString();
    const QString page = SpokenText::readScope(&canvas_, &canvas_);
    EXPECT_TRUE(page.contains("Studio Raviaris. Velia, Norostin. His matching scents for every day"))
        << page.toStdString();
}

TEST_F(SimilarFragrancesGridTest, AScreenReaderSeesEveryCellAsANamedButton)
{
    // The grid was asked about before the kiosk's interfaces were installed
    // (Qt made a plain one then): new cells make it anew.
    AccessibleNames::install();
    QAccessible::queryAccessibleInterface(grid_);
    grid_->setCells(grid_->cells());
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(grid_);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 6);
    QAccessibleInterface* scent = group->child(4);
    ASSERT_NE(scent, nullptr);
    EXPECT_EQ(scent->role(), QAccessible::Button);
    EXPECT_EQ(scent->text(QAccessible::Name), "His matching scents for every day");
    EXPECT_TRUE(scent->state().focusable);
    EXPECT_EQ(scent->rect(), QRect(grid_->mapToGlobal(QPoint(512, 350)), QSize(256, 350)));
    EXPECT_EQ(group->indexOfChild(scent), 4);
    EXPECT_EQ(scent->parent(), group);
    QSignalSpy taps(grid_, &SimilarFragrancesGrid::tapped);
    scent->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.first().at(0).toInt(), 3);
}

}  // namespace
}  // namespace kivo
