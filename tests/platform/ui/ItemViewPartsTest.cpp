// The item views' recycle pool and selection controller, driven without any
// widget.
#include "platform/ui/RecyclePool.h"
#include "platform/ui/SelectionController.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <vector>

namespace kivo {
namespace {

// A cell that shows a text and counts its resets.
struct FakeCell {
    QString shown;
    int resets = 0;
    // Clears what the cell showed, as a real cell must, and counts the call so that a test can
    // tell a reset cell from a new one.
    void prepareForReuse()
    {
        shown.clear();
        ++resets;
    }
};

// The pool hands out plain pointers and `made` owns the cells. It is declared before the pool, so
// the cells are still there when the pool is destroyed.
TEST(RecyclePoolTest, ACellComesBackResetAndOnlyForItsOwnIdentifier)
{
    std::vector<std::unique_ptr<FakeCell>> made;
    RecyclePool<FakeCell> pool;
    pool.registerFactory(QStringLiteral("row"), [&made] {
        made.push_back(std::make_unique<FakeCell>());
        return made.back().get();
    });

    // take() only looks among the waiting cells and never calls the factory; a caller that gets
    // null goes on to make().
    EXPECT_EQ(pool.take(QStringLiteral("row")), nullptr);  // nothing waits yet
    FakeCell* first = pool.make(QStringLiteral("row"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->resets, 0);  // a new cell needs no reset
    first->shown = QStringLiteral("Rose Noire");

    pool.recycle(QStringLiteral("row"), first);
    EXPECT_EQ(pool.waiting(QStringLiteral("row")), 1);
    EXPECT_EQ(pool.take(QStringLiteral("header")), nullptr);  // another kind never gets it

    FakeCell* again = pool.take(QStringLiteral("row"));
    EXPECT_EQ(again, first);
    // Exactly one reset for the whole trip through recycle() and take(), so the cell is neither
    // skipped nor reset twice.
    EXPECT_EQ(again->resets, 1);
    EXPECT_TRUE(again->shown.isEmpty()) << "the previous item's text came back";
    EXPECT_EQ(pool.waiting(QStringLiteral("row")), 0);
    EXPECT_EQ(pool.take(QStringLiteral("row")), nullptr);
}

// Null has two causes here, an identifier without a factory and a factory that returns null.
// Callers of make() have to expect both.
TEST(RecyclePoolTest, NoFactoryMakesNoCell)
{
    RecyclePool<FakeCell> pool;
    EXPECT_EQ(pool.make(QStringLiteral("unknown")), nullptr);
    pool.registerFactory(QStringLiteral("empty"), [] { return static_cast<FakeCell*>(nullptr); });
    EXPECT_EQ(pool.make(QStringLiteral("empty")), nullptr);
}

// A list of `items` items in one section whose delegate refuses some, with a
// record of what the controller showed and reported.
struct FakeList {
    int items = 3;
    std::set<int> refused;
    // Holds the last state shown for each item; an item the controller never touched has no entry.
    std::map<int, bool> shownSelected;
    std::vector<int> reported;

    // The four callbacks go in by position: whether an item exists, whether the delegate allows
    // it, the report of a selection, and the showing of a cell's state. They capture `this`, so
    // the list must outlive the controller and stay where it is.
    SelectionController controller()
    {
        return SelectionController({
            [this](const IndexPath& p) { return p.isValid() && p.section() == 0 && p.item() < items; },
            [this](const IndexPath& p) { return refused.count(p.item()) == 0; },
            [this](const IndexPath& p) { reported.push_back(p.item()); },
            [this](const IndexPath& p, bool selected) { shownSelected[p.item()] = selected; },
        });
    }
};

TEST(SelectionControllerTest, TapsFollowTheSelectionRules)
{
    // `taken` is what tap() returns. It says whether the tap met an existing item, not whether
    // anything was selected, so a refused item and a list without selection both give true with
    // empty lists.
    struct Case {
        const char* name;
        bool allowsSelection;
        int tapped;
        bool taken;
        std::vector<int> selected;
        std::vector<int> reported;
    } cases[] = {
        {"a tap selects and reports", true, 1, true, {1}, {1}},
        {"an item that is not laid out is refused", true, 7, false, {}, {}},
        {"the delegate may refuse", true, 2, true, {}, {}},
        {"without selection a tap changes nothing", false, 1, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeList list;
        // With three items, 0 to 2, item 2 exists but is refused, while item 7 does not exist at
        // all.
        list.refused = {2};
        SelectionController selection = list.controller();
        selection.setAllowsSelection(c.allowsSelection);
        EXPECT_EQ(selection.tap(IndexPath::forItem(c.tapped, 0)), c.taken);
        std::vector<int> selected;
        for (const IndexPath& p : selection.selectedItems()) {
            selected.push_back(p.item());
        }
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(list.reported, c.reported);
    }
}

// Starts with item 0 selected by code and then taps item 2. The tap has to clear item 0, tell its
// cell so, and report only item 2.
TEST(SelectionControllerTest, OneItemAtATimeAndTheCellsAreTold)
{
    FakeList list;
    SelectionController selection = list.controller();
    EXPECT_TRUE(selection.select(IndexPath::forItem(0, 0)));
    EXPECT_TRUE(selection.tap(IndexPath::forItem(2, 0)));
    EXPECT_FALSE(selection.isSelected(IndexPath::forItem(0, 0)));
    EXPECT_TRUE(selection.isSelected(IndexPath::forItem(2, 0)));
    EXPECT_EQ(list.shownSelected[0], false);
    EXPECT_EQ(list.shownSelected[2], true);
    EXPECT_EQ(list.reported, std::vector<int>{2});  // select() asks and tells no delegate

    // Item 5 lies outside the three items. The check has to come before the old selection is
    // dropped, or a bad index would leave nothing selected.
    EXPECT_FALSE(selection.select(IndexPath::forItem(5, 0)));
    EXPECT_TRUE(selection.isSelected(IndexPath::forItem(2, 0))) << "a failed select dropped the selection";

    selection.deselect(IndexPath::forItem(2, 0));
    EXPECT_TRUE(selection.selectedItems().isEmpty());
    // Deselecting by code also reaches the cell, so it does not go on looking selected.
    EXPECT_EQ(list.shownSelected[2], false);
}

}  // namespace
}  // namespace kivo
