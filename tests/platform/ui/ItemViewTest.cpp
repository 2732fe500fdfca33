#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class NumberRow : public TableViewCell {
    Q_OBJECT
public:
    NumberRow()
    {
        label = new QLabel(this);
        label->setObjectName("resultLabel");
        label->setGeometry(10, 0, 300, 40);
    }
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
    QLabel* label;
    int reuses = 0;
};

// A list of `rows` numbered rows in one section.
class NumberList : public TableViewDataSource, public TableViewDelegate {
public:
    explicit NumberList(int rows) : rows(rows) {}

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    TableViewCell* cellForRowAtIndexPath(TableView& view, const IndexPath& path) override
    {
        auto* row = view.dequeueReusableCellOfType<NumberRow>("result_cell", path);
        row->label->setText(QString::number(path.row()));
        return row;
    }
    bool willSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        events.append(QStringLiteral("will %1").arg(path.row()));
        return true;
    }
    void didSelectRowAtIndexPath(TableView& view, const IndexPath& path) override
    {
        events.append(QStringLiteral("did %1").arg(path.row()));
        view.deselectRow(path, Animated::Yes);
    }

    int rows;
    QStringList events;
};

class ItemViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1024, 704);
        window.show();
    }
    // Shows `list` in `table`, filling the window.
    static void showList(TableView& table, NumberList& list)
    {
        table.registerClass<NumberRow>("result_cell");
        table.setDataSource(&list);
        table.setDelegate(&list);
        table.setGeometry(0, 0, 1024, 704);
        table.show();
        table.reloadData();
    }
    QWidget window;
};

QSet<QString> shownTexts(TableView& table)
{
    QSet<QString> texts;
    for (TableViewCell* cell : table.visibleCells()) {
        texts.insert(static_cast<NumberRow*>(cell)->label->text());
    }
    return texts;
}

TEST_F(ItemViewTest, TwentyThousandRowsMakeWidgetsOnlyForTheRowsInSightAndReuseThem)
{
    NumberList list(20000);
    TableView table(&window);
    showList(table, list);

    // 704 / 44 = 16 rows in sight, no more widgets than that.
    EXPECT_EQ(table.visibleCells().size(), 16);
    EXPECT_EQ(table.findChildren<NumberRow*>().size(), 16);
    EXPECT_EQ(table.contentSize().height(), 20000 * 44);
    const QList<NumberRow*> firstCells = table.findChildren<NumberRow*>();

    // Scrolling in steps across the whole list shows the right rows with the
    // same widgets.
    for (int offset = 0; offset <= 20000 * 44 - 704; offset += 10000) {
        table.setContentOffset(QPointF(0, offset));
        const int first = offset / 44;
        ASSERT_TRUE(shownTexts(table).contains(QString::number(first))) << offset;
        ASSERT_LE(table.visibleCells().size(), 17);
    }
    table.scrollToRow(IndexPath::forRow(19999, 0), ItemView::ScrollPosition::Bottom, Animated::No);
    EXPECT_TRUE(shownTexts(table).contains("19999"));
    EXPECT_FALSE(shownTexts(table).contains("19983"));
    EXPECT_NE(table.cellForRow(IndexPath::forRow(19999, 0)), nullptr);
    EXPECT_EQ(table.cellForRow(IndexPath::forRow(0, 0)), nullptr);
    EXPECT_EQ(table.cellForRow(IndexPath::forRow(19999, 0))->geometry().bottom(), 703);
    // The scroll indicator shows where the list stands: at its end.
    QWidget* indicator = table.viewport()->findChild<QWidget*>("scrollIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->geometry().bottom(), 704 - 3 - 1);
    EXPECT_GE(indicator->height(), 24);
    EXPECT_LE(table.findChildren<NumberRow*>().size(), 17);
    for (NumberRow* cell : firstCells) {
        EXPECT_TRUE(table.findChildren<NumberRow*>().contains(cell));
    }
    int reuses = 0;
    for (NumberRow* cell : table.findChildren<NumberRow*>()) {
        reuses += cell->reuses;
    }
    EXPECT_GT(reuses, 1000);

    // A reload with fewer rows keeps the offset within the new content.
    list.rows = 3;
    table.reloadData();
    EXPECT_EQ(table.contentOffset(), QPointF(0, 0));
    EXPECT_EQ(shownTexts(table), QSet<QString>({"0", "1", "2"}));
    EXPECT_EQ(table.visibleCells().size(), 3);
}

TEST_F(ItemViewTest, TapSelectsTheRowWithItsIndexPathAndDragScrollsWithoutSelecting)
{
    NumberList list(200);
    TableView table(&window);
    showList(table, list);

    TableViewCell* third = table.cellForRow(IndexPath::forRow(2, 0));
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.events.isEmpty(); }, 1000));
    EXPECT_EQ(list.events, QStringList({"will 2", "did 2"}));
    EXPECT_TRUE(table.indexPathsForSelectedItems().isEmpty());  // deselected by the delegate

    // A drag upwards scrolls the list and selects nothing.
    list.events.clear();
    QWidget* viewport = table.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(500, 600));
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(viewport, QPoint(500, 600 - step * 40), 10);
        QTest::qWait(16);  // the scroller moves the content on its frame timer
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(500, 200), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return table.contentOffset().y() > 100; }, 2000));
    table.stopScrolling();
    EXPECT_TRUE(list.events.isEmpty());
    EXPECT_FALSE(shownTexts(table).contains("0"));

    // A touch tap on a row selects it as a mouse tap does.
    list.events.clear();
    static QPointingDevice* screen = QTest::createTouchDevice();
    TableViewCell* touched = table.visibleCells().at(3);
    const int touchedRow = touched->indexPath().row();
    const QPoint at = touched->mapTo(&window, QPoint(100, 20));
    QTest::touchEvent(&window, screen).press(0, at, &window);
    QTest::touchEvent(&window, screen).release(0, at, &window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.events.size() == 2; }, 1000));
    EXPECT_EQ(list.events, QStringList({QStringLiteral("will %1").arg(touchedRow),
                                        QStringLiteral("did %1").arg(touchedRow)}));

    // The driver's hook taps by index path; out-of-range paths are refused.
    list.events.clear();
    EXPECT_TRUE(table.tapItem(IndexPath::forRow(150, 0)));
    EXPECT_EQ(list.events, QStringList({"will 150", "did 150"}));
    EXPECT_FALSE(table.tapItem(IndexPath::forRow(200, 0)));
    EXPECT_FALSE(table.tapItem(IndexPath()));
}

// A grid with a header section of one full-width item and a section of
// tiles a quarter of the view wide, like the results screen.
class TileGrid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int numberOfSectionsInCollectionView(CollectionView&) override { return sections; }
    int numberOfItemsInSection(CollectionView&, int section) override
    {
        return section == 0 && sections > 1 ? 1 : (section == sections - 1 ? tiles : 0);
    }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        return view.dequeueReusableCell(path.section() == 0 && sections > 1 ? "header_cell" : "fragrance_cell",
                                        path);
    }
    QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path) override
    {
        if (path.section() == 0 && sections > 1) {
            return QSizeF(view.width(), 184);
        }
        return QSizeF(0.25 * view.width(), std::max(349.0, 0.4557291666666667 * view.height()));
    }
    bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override
    {
        return path.section() == sections - 1;
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override { chosen.append(path); }

    int sections = 2;
    int tiles = 5;
    QList<IndexPath> chosen;
};

TEST_F(ItemViewTest, FlowLayoutFillsLinesOfFourWithoutInsetsOrSpacing)
{
    TileGrid grid;
    CollectionView view(&window);
    view.registerClass<CollectionViewCell>("header_cell");
    view.registerClass<CollectionViewCell>("fragrance_cell");
    view.setDataSource(&grid);
    view.setDelegate(&grid);
    view.setGeometry(0, 0, 1024, 704);
    view.show();
    view.reloadData();

    struct Expect {
        IndexPath path;
        QRectF rect;
    };
    const Expect expected[] = {
        {IndexPath::forItem(0, 0), QRectF(0, 0, 1024, 184)},
        {IndexPath::forItem(0, 1), QRectF(0, 184, 256, 349)},
        {IndexPath::forItem(3, 1), QRectF(768, 184, 256, 349)},
        {IndexPath::forItem(4, 1), QRectF(0, 533, 256, 349)},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(view.rectForItem(e.path), e.rect) << e.path.item();
    }
    EXPECT_EQ(view.contentSize(), QSizeF(1024, 184 + 2 * 349));
    EXPECT_EQ(view.numberOfSections(), 2);
    EXPECT_EQ(view.numberOfItemsInSection(1), 5);
    EXPECT_EQ(view.visibleCells().size(), 6);
    EXPECT_EQ(view.indexPathForItemAt(QPoint(300, 200)), IndexPath::forItem(1, 1));

    // The header cannot be chosen; a tile can.
    QTest::mouseClick(view.cellForItem(IndexPath::forItem(0, 0)), Qt::LeftButton);
    QTest::mouseClick(view.cellForItem(IndexPath::forItem(2, 1)), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.chosen.isEmpty(); }, 1000));
    EXPECT_EQ(grid.chosen, QList<IndexPath>({IndexPath::forItem(2, 1)}));

    // Spacing and insets, when set, go between and around the items.
    view.setSectionInset(QMarginsF(10, 20, 10, 0));
    view.setMinimumInteritemSpacing(8);
    view.setMinimumLineSpacing(5);
    view.reloadData();
    EXPECT_EQ(view.rectForItem(IndexPath::forItem(0, 1)).topLeft(), QPointF(10, 20 + 184 + 20));
    // 10 + 3 x (256 + 8) + 256 > 1014: only three tiles per line now.
    EXPECT_EQ(view.rectForItem(IndexPath::forItem(3, 1)).topLeft(), QPointF(10, 224 + 349 + 5));
}

TEST_F(ItemViewTest, EmptySectionsAndUnregisteredCellsAreHarmless)
{
    test::LogCapture log;
    TileGrid grid;
    grid.sections = 3;  // a header, an empty section, the tiles
    CollectionView view(&window);
    view.setDataSource(&grid);
    view.setDelegate(&grid);
    view.setGeometry(0, 0, 1024, 704);
    view.show();
    view.reloadData();
    EXPECT_EQ(view.numberOfItemsInSection(1), 0);
    EXPECT_EQ(view.rectForItem(IndexPath::forItem(0, 2)), QRectF(0, 184, 256, 349));
    EXPECT_EQ(view.rectForItem(IndexPath::forItem(0, 1)), QRectF());
    // Nothing registered: blank cells, and a log line.
    EXPECT_EQ(view.visibleCells().size(), 6);
    EXPECT_TRUE(log.contains("No cell is registered for the reuse identifier fragrance_cell"));

    // No data source: nothing at all.
    CollectionView bare(&window);
    bare.resize(400, 400);
    bare.show();
    bare.reloadData();
    EXPECT_EQ(bare.numberOfSections(), 0);
    EXPECT_TRUE(bare.visibleCells().isEmpty());
}

TEST_F(ItemViewTest, HorizontalStripScrollsSidewaysAndReusesCells)
{
    TileGrid grid;
    grid.sections = 1;
    grid.tiles = 40;
    CollectionView strip(&window);
    strip.setScrollDirection(ItemView::ScrollDirection::Horizontal);
    strip.registerClass<CollectionViewCell>("fragrance_cell");
    strip.setDataSource(&grid);
    strip.setDelegate(&grid);
    strip.setGeometry(0, 0, 1024, 350);
    strip.show();
    strip.reloadData();

    EXPECT_EQ(strip.rectForItem(IndexPath::forItem(1, 0)), QRectF(256, 0, 256, 349));
    EXPECT_EQ(strip.contentSize(), QSizeF(40 * 256, 350));
    EXPECT_EQ(strip.visibleCells().size(), 4);
    strip.scrollToItem(IndexPath::forItem(20, 0), ItemView::ScrollPosition::Left, Animated::No);
    EXPECT_EQ(strip.contentOffset(), QPointF(20 * 256, 0));
    EXPECT_NE(strip.cellForItem(IndexPath::forItem(20, 0)), nullptr);
    EXPECT_EQ(strip.cellForItem(IndexPath::forItem(20, 0))->x(), 0);
    // The jump recycled the first four cells for the four now in sight.
    EXPECT_EQ(strip.findChildren<CollectionViewCell*>().size(), 4);
}

TEST_F(ItemViewTest, BottomInsetLetsTheLastRowsScrollAboveTheKeyboard)
{
    NumberList list(30);
    TableView table(&window);
    showList(table, list);
    table.setContentInset(QMarginsF(0, 0, 0, 300));
    table.scrollToRow(IndexPath::forRow(29, 0), ItemView::ScrollPosition::Bottom, Animated::No);
    EXPECT_EQ(table.contentOffset().y(), 30 * 44 + 300 - 704);
    EXPECT_EQ(table.cellForRow(IndexPath::forRow(29, 0))->geometry().bottom(), 704 - 300 - 1);
}

// Rows wholly under the bottom inset (the keyboard) get no cell, so they are
// neither made nor repainted under it; the row across its edge has one, and
// taking the inset away brings the rest.
TEST_F(ItemViewTest, RowsWhollyUnderTheBottomInsetGetNoCell)
{
    NumberList list(30);
    TableView table(&window);
    showList(table, list);
    ASSERT_NE(table.cellForRow(IndexPath::forRow(12, 0)), nullptr);
    table.setContentInset(QMarginsF(0, 0, 0, 300));
    // 704 points high, 404 above the inset: rows 0 to 9 (9 across the edge).
    EXPECT_NE(table.cellForRow(IndexPath::forRow(9, 0)), nullptr);
    EXPECT_EQ(table.cellForRow(IndexPath::forRow(10, 0)), nullptr);
    EXPECT_EQ(table.visibleCells().size(), 10);
    table.setContentInset(QMarginsF());
    EXPECT_NE(table.cellForRow(IndexPath::forRow(12, 0)), nullptr);
    EXPECT_EQ(table.visibleCells().size(), 16);
}

// A list laid out while its panel is hidden gets its size from the next
// render of the window (a snapshot, a screenshot, the scaled window's scene).
// Once the panel shows, every row draws its number, not only the row that
// was in sight before.
TEST_F(ItemViewTest, AListSizedByARenderOfTheWindowDrawsEveryRowOnceShown)
{
    QWidget panel(&window);
    panel.setGeometry(0, 0, 1024, 704);
    panel.hide();
    NumberList list(5);
    TableView table(&panel);
    showList(table, list);
    (void)window.grab();
    panel.show();
    QCoreApplication::processEvents();

    ASSERT_EQ(table.visibleCells().size(), 5);
    // What the window shows there, drawn on its own ground.
    const QImage picture = window.grab(QRect(table.mapTo(&window, QPoint()), table.size())).toImage();
    for (int row = 0; row < 5; ++row) {
        // The number's dark ink on the light ground, where its label is.
        QRect frame = table.rectForItem(IndexPath::forRow(row, 0)).toRect();
        frame.setLeft(10);
        frame.setWidth(300);
        bool ink = false;
        for (int y = frame.top(); y <= frame.bottom() && !ink; ++y) {
            for (int x = frame.left(); x <= frame.right() && !ink; ++x) {
                ink = QColor(picture.pixel(x, y)).lightness() < 100;
            }
        }
        EXPECT_TRUE(ink) << "row " << row;
    }
}

}  // namespace
}  // namespace kivo

#include "ItemViewTest.moc"
