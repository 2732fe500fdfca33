/*
 * Opens the search screen over a small catalogue written in SQL and checks what it lists, hands
 * on, logs, reports and repaints. The fixture's open() writes the configuration, sets the mode and
 * shows the screen; tests then type by clicking on-screen keys or by sending key events, and read
 * the answer from the cells or from results(). A tapped row leads to a recording page that keeps
 * what it was handed. The process language and the configuration have to be in place before a
 * screen is opened. Two tests replace part of the setup: one the results page, one the whole
 * catalogue.
 */
#include "platform/core/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screenbase/Routes.h"
#include "search/KivoFragrancesResultsViewController.h"
#include "search/KivoSearchResultTableViewCell.h"
#include "search/KivoSearchViewController.h"
#include "store/DeviceManager.h"
#include "store/NoteConsolidatedManager.h"
#include "tests/support/ScreenTestSupport.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::RecordingScreen;

// Two brand groups: "Lumière Group" (Maison Lumière, Atelier Nord) and
// "Ghost Group" (Ghost Label, whose only fragrance is not stocked). Rose
// Absolue is limited and discontinued, Rosa Nera limited and not stocked,
// Ghost Mist discontinued and not stocked. A fragrance without a name and
// one without search texts never show.
const char* kRows = R"SQL(
INSERT INTO consolidated_brand (id, name) VALUES (100, 'Lumière Group'), (101, 'Ghost Group');
INSERT INTO brand (id, name, eng_search, consolidated_brand_id) VALUES
  (10, 'Maison Lumière', 'MAISON LUMIERE', 100),
  (11, 'Atelier Nord', 'ATELIER NORD', 100),
  (12, 'Ghost Label', 'GHOST LABEL', 101);
INSERT INTO fragrance (id, name, brand_id, brand_name, gender_id, family_id, eng_search, brand_search, stocked,
                       limited, discontinued)
VALUES
  (1, 'Rose Absolue', 10, 'Maison Lumière', 1, 1, 'ROSE ABSOLUE', 'MAISON LUMIERE', 1, 1, 1),
  (2, 'Cedar Noir', 11, 'Atelier Nord', 2, 2, 'CEDAR NOIR', 'ATELIER NORD', 1, 0, 0),
  (3, 'Rosa Nera', 11, 'Atelier Nord', 1, 1, 'ROSA NERA', 'ATELIER NORD', 0, 1, 0),
  (4, 'Ghost Mist', 12, 'Ghost Label', 3, 2, 'GHOST MIST', 'GHOST LABEL', 0, 0, 1),
  (5, NULL, 10, 'Maison Lumière', 1, 1, 'NAMELESS', 'MAISON LUMIERE', 0, 0, 0),
  (6, 'Unsearchable', 10, 'Maison Lumière', 1, 1, NULL, NULL, 1, 0, 0),
  (7, 'Crème de Noël Süß', 10, 'Maison Lumière', 3, 1, 'CRÈME DE NOËL SÜSS', 'MAISON LUMIERE', 1, 0, 0);
INSERT INTO note_consolidated (id, name) VALUES (1, 'Rose'), (2, 'Cedarwood'), (3, 'Vanilla');
INSERT INTO note_consolidated_fragrance_link (note_consolidated_id, fragrance_id) VALUES (1, 1), (1, 3), (2, 2);
)SQL";

// Decides the consolidated_brand_search_on setting. The screen is expected to be consolidated only
// when this is Groups and the search type is 1.
enum class Brands { Single, Groups };

class SearchScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        useCatalogue(QString::fromUtf8(kRows));
        services->registerScreen<KivoSearchViewController>(KivoSearchViewController::kIdentifier);
        // The three pages a choice can lead to are replaced by recording ones under the real route
        // names, so a test sees the route taken and the records handed without building those
        // pages.
        addRecordingDestination(QStringLiteral("details"), Routes::fragranceDetails.name());
        addRecordingDestination(QStringLiteral("not_stocked"), Routes::notStocked.name());
        addRecordingDestination(QStringLiteral("results"), Routes::results.name());
    }

    // The configuration is written before the screen is created and the mode is set before it is
    // shown, so its first list already follows both. The screen is moved into show(), and the
    // pointer returned does not own it.
    KivoSearchViewController* open(int searchType, Brands brands = Brands::Groups, QVariantMap config = {})
    {
        config.insert("consolidated_brand_search_on", brands == Brands::Groups);
        // A secret is put into every configuration so that the logging test can look for it in the
        // messages.
        config.insert("smtp_password", "hunter2");
        writeConfig(config);
        auto screen = storyboard->instantiate<KivoSearchViewController>(KivoSearchViewController::kIdentifier);
        // The cast lets a test pass a number outside the usual modes, as the case with 7 does.
        screen->setSearchMode(static_cast<SearchMode>(searchType));
        return show(std::move(screen));
    }

    // Clicks one on-screen key for each character, spaces and accented letters included. A missing
    // key ends only this function, not the calling test, so callers check the text or the list
    // afterwards.
    static void typeOnKeys(KivoSearchViewController* screen, const QString& text)
    {
        Keyboard* keyboard = Keyboard::existingFor(screen->searchTextField());
        ASSERT_NE(keyboard, nullptr);
        for (QChar c : text) {
            // The key is looked up anew for every character, through the same naming function for
            // letters, accents and spaces.
            KeyboardKey* key = keyboard->key(KeyboardLayout::keyName(c));
            ASSERT_NE(key, nullptr) << QString(c).toStdString();
            QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
        }
    }

    // What the rows on show say: name, brand line and markers.
    static QStringList rowTexts(KivoSearchViewController* screen)
    {
        QStringList rows;
        TableView* table = screen->resultsTableView();
        for (int i = 0; i < table->numberOfRowsInSection(0); ++i) {
            auto* cell = qobject_cast<KivoSearchResultTableViewCell*>(table->cellForRow(IndexPath::forRow(i, 0)));
            // A row without a cell still gets an entry, so positions in the result match the
            // table's rows.
            if (cell == nullptr) {
                rows << QStringLiteral("(not in sight)");
                continue;
            }
            const KivoSearchResultRowPainter::Row& row = cell->row();
            // Empty parts keep their bars: a fragrance without markers reads "Cedar Noir|Atelier
            // Nord|" and a brand group "Ghost Group||".
            rows << QStringList{row.name, row.brand, row.marks}.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Goes by the name drawn in the cell, not by the record behind it, so it works in every mode.
    // A row without a cell is not found and the answer is then -1.
    static int rowNamed(KivoSearchViewController* screen, const QString& name)
    {
        for (int i = 0; i < screen->results().size(); ++i) {
            auto* cell = qobject_cast<KivoSearchResultTableViewCell*>(
                screen->resultsTableView()->cellForRow(IndexPath::forRow(i, 0)));
            if (cell != nullptr && cell->row().name == name) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(SearchScreenTest, EveryModeListsWhatItsQueryFindsWithWildcardsAndMarkers)
{
    struct Case {
        const char* name;
        int searchType;
        Brands brands;
        QString text;
        QStringList rows;  // name|brand|markers
    };
    // Sorted by name. Of the seven fragrances, 5 is left out for its missing name and 6 for its
    // missing search texts; those not stocked are listed like the others.
    const QStringList allFragrances{"Cedar Noir|Atelier Nord|", "Crème de Noël Süß|Maison Lumière|",
                                    "Ghost Mist|Ghost Label|D", "Rosa Nera|Atelier Nord|L",
                                    "Rose Absolue|Maison Lumière|LD"};
    // The percent sign and the low line act as wildcards: "r_s" finds ROSA and ROSE, and "g_ost"
    // finds the group through its member GHOST LABEL. "nord" finds Cedar Noir and Rosa Nera by
    // their brand alone.
    const Case cases[] = {
        {"fragrances, empty", 0, Brands::Groups, "", allFragrances},
        {"fragrances, by name", 0, Brands::Groups, "ros", {"Rosa Nera|Atelier Nord|L", "Rose Absolue|Maison Lumière|LD"}},
        {"fragrances, by brand", 0, Brands::Groups, "nord", {"Cedar Noir|Atelier Nord|", "Rosa Nera|Atelier Nord|L"}},
        {"fragrances, percent", 0, Brands::Groups, "%", allFragrances},
        {"fragrances, low line", 0, Brands::Groups, "r_s", {"Rosa Nera|Atelier Nord|L", "Rose Absolue|Maison Lumière|LD"}},
        {"fragrances, accents", 0, Brands::Groups, "noël", {"Crème de Noël Süß|Maison Lumière|"}},
        {"fragrances, untrimmed", 0, Brands::Groups, "rose ", {"Rose Absolue|Maison Lumière|LD"}},
        {"fragrances, none", 0, Brands::Groups, "zzz", {}},
        {"fragrances, forceupdate", 0, Brands::Groups, "forceupdate", {}},
        {"groups, empty", 1, Brands::Groups, "", {"Ghost Group||", "Lumière Group||"}},
        {"groups, by member", 1, Brands::Groups, "nord", {"Lumière Group||"}},
        {"groups, low line", 1, Brands::Groups, "g_ost", {"Ghost Group||"}},
        {"brands, empty", 1, Brands::Single, "", {"Atelier Nord||", "Ghost Label||", "Maison Lumière||"}},
        {"brands, percent", 1, Brands::Single, "%", {"Atelier Nord||", "Ghost Label||", "Maison Lumière||"}},
        {"scents, empty", 2, Brands::Groups, "", {"Cedarwood||", "Rose||", "Vanilla||"}},
        {"scents, by name", 2, Brands::Groups, "ros", {"Rose||"}},
        {"scents, low line", 2, Brands::Groups, "_anilla", {"Vanilla||"}},
        {"another mode", 7, Brands::Groups, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new screen, so no text or list is left over from the one before. For
        // the empty text the rows are those the screen shows on opening.
        KivoSearchViewController* screen = open(c.searchType, c.brands);
        EXPECT_EQ(screen->consolidated(), c.searchType == 1 && c.brands == Brands::Groups);
        test::typeKeys(screen->searchTextField(), c.text);
        // The field keeps the text exactly as typed, the trailing space of "rose " included.
        EXPECT_EQ(screen->searchTextField()->text(), c.text);
        EXPECT_EQ(rowTexts(screen), c.rows);
    }
}

TEST_F(SearchScreenTest, EachModeHasItsPlaceholderAndTheKeyboardShowsAtOnce)
{
    // The texts go into the English table before any screen is opened, so that each one finds its
    // placeholder there.
    writeTable("en", {{"match_my_favourite_perfume.search_box", "Type a fragrance"},
                      {"search_by_brand.search_box", "Type a brand"},
                      {"search_by_scent.search_box", "Type an ingredient"}});
    const std::pair<int, const char*> cases[] = {
        {0, "Type a fragrance"}, {1, "Type a brand"}, {2, "Type an ingredient"}};
    for (const auto& [mode, placeholder] : cases) {
        KivoSearchViewController* screen = open(mode);
        EXPECT_EQ(screen->searchTextField()->placeholderText(), QString::fromUtf8(placeholder));
        EXPECT_TRUE(screen->searchTextField()->isFirstResponder());
        // All three modes report the same screen name.
        EXPECT_EQ(tracker->screens().last(), QStringLiteral("Direct Search"));
    }
}

TEST_F(SearchScreenTest, EachChoiceHandsItsRecordsLogsAndReportsAndLeadsOn)
{
    struct Case {
        const char* name;
        int searchType;
        Brands brands;
        const char* row;
        const char* destination;
        QStringList handed;
        // For a fragrance choice this holds the one id handed on. For the ingredient it stays
        // empty and is not compared, since that branch makes its own checks.
        QList<qint64> fragrances;  // the fragrance handed, or the list handed
        // The id of the chosen record with the number logged beside it: 1 for a fragrance, 2 for a
        // brand or a brand group, 6 for an ingredient.
        std::pair<qint64, int> logged;
        const char* eventCategory;  // null: no event
        const char* eventField;
        const char* eventValue;
    };
    // Lumière Group covers brands 10 and 11. Their stocked fragrances by name are Cedar Noir (2),
    // Crème de Noël Süß (7), Rose Absolue (1) and Unsearchable (6); 3 and 5 are not stocked.
    // Number 6 is handed on although the search itself never lists it.
    const Case cases[] = {
        {"stocked fragrance", 0, Brands::Groups, "Rose Absolue", "details", {"fragrance"}, {1}, {1, 1}, nullptr,
         nullptr, nullptr},
        {"fragrance not stocked", 0, Brands::Groups, "Rosa Nera", "not_stocked", {"fragrance"}, {3}, {3, 1},
         nullptr, nullptr, nullptr},
        {"brand group", 1, Brands::Groups, "Lumière Group", "results", {"fragrances"}, {2, 7, 1, 6}, {100, 2},
         "brand_search", "brand_name", "Lumière Group"},
        {"brand group with nothing stocked", 1, Brands::Groups, "Ghost Group", "results", {"fragrances"}, {},
         {101, 2}, "brand_search", "brand_name", "Ghost Group"},
        {"single brand", 1, Brands::Single, "Atelier Nord", "results", {"fragrances"}, {2}, {11, 2}, nullptr,
         nullptr, nullptr},
        {"ingredient", 2, Brands::Groups, "Rose", "results", {"fragrances", "note"}, {}, {1, 6},
         "ingredient_search", "ingredient_name", "Rose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Today's log file is removed before each case, so the records read later come from this
        // choice alone.
        QFile::remove(Documents::filePath(LogManager().todayLogFilename()));
        KivoSearchViewController* screen = open(c.searchType, c.brands);
        // Cleared after opening, because opening the screen reports to the tracker too.
        tracker->clear();
        // Reset so that the check after the tap cannot pass on the page left by the case before.
        lastDestination = nullptr;
        const int row = rowNamed(screen, QString::fromUtf8(c.row));
        ASSERT_GE(row, 0);
        ASSERT_TRUE(screen->resultsTableView()->tapItem(IndexPath::forRow(row, 0)));

        ASSERT_NE(lastDestination, nullptr);
        EXPECT_EQ(navigation->topViewController(), lastDestination);
        EXPECT_EQ(lastDestination->storyboardIdentifier(), QString::fromLatin1(c.destination));
        EXPECT_EQ(lastDestination->handed, c.handed);
        // Three kinds of hand-over: a single fragrance, an ingredient with its note and list, or a
        // plain list for brands and groups.
        if (c.handed.contains("fragrance")) {
            ASSERT_TRUE(lastDestination->fragrance);
            EXPECT_EQ(QList<qint64>{lastDestination->fragrance->fragranceId}, c.fragrances);
        } else if (c.searchType == 2) {
            // Stocked and not stocked alike, as the ingredient's links give them.
            ASSERT_TRUE(lastDestination->note);
            EXPECT_EQ(lastDestination->note->noteConsolidatedId, 1);
            const QList<qint64> ids = test::fragranceIds(lastDestination->fragrances);
            // Fragrance 3 is not stocked and still belongs to the list, unlike in the brand
            // searches.
            EXPECT_TRUE(ids.contains(1) && ids.contains(3)) << ids.size();
            // The order is not written out here but taken from the manager, so the screen must
            // hand on its list unchanged.
            EXPECT_EQ(ids, test::fragranceIds(NoteConsolidatedManager().findFragrancesForNoteConsolidated(
                               *lastDestination->note, QStringLiteral("en"))));
        } else {
            EXPECT_EQ(test::fragranceIds(lastDestination->fragrances), c.fragrances);
        }
        // Exactly one record is expected, so a choice logged twice fails as well.
        EXPECT_EQ(logRecords(), (QList<std::pair<qint64, int>>{c.logged}));
        const auto events = tracker->events();
        // Only brand groups and ingredients report an event; fragrances and single brands are
        // logged but not reported.
        if (c.eventCategory == nullptr) {
            EXPECT_TRUE(events.isEmpty());
        } else {
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0].category, QString::fromLatin1(c.eventCategory));
            // Category, action and label all carry the same text; the name chosen is found only in
            // the extra field.
            EXPECT_EQ(events[0].action, QString::fromLatin1(c.eventCategory));
            EXPECT_EQ(events[0].label, QString::fromLatin1(c.eventCategory));
            EXPECT_EQ(events[0].extra, (QVariantMap{{QString::fromLatin1(c.eventField), QString::fromUtf8(c.eventValue)}}));
        }
        // The row does not stay selected.
        EXPECT_TRUE(screen->resultsTableView()->indexPathsForSelectedItems().isEmpty());
    }
}

TEST_F(SearchScreenTest, ComingBackFindsTextListAndChoiceAsTheyWereWithTheKeyboardBack)
{
    KivoSearchViewController* screen = open(0);
    typeOnKeys(screen, QStringLiteral("ros"));
    ASSERT_EQ(screen->results().size(), 2);
    // Rosa Nera sorts before Rose Absolue, so row 1 is Rose Absolue, the fragrance with id 1
    // checked below.
    ASSERT_TRUE(screen->resultsTableView()->tapItem(IndexPath::forRow(1, 0)));
    ASSERT_EQ(navigation->topViewController(), lastDestination);
    // The details page has no field: the keyboard has gone with the search
    // screen.
    EXPECT_FALSE(Keyboard::existingFor(screen->searchTextField())->isVisible());

    navigation->popViewController(Animated::No);
    navigation->finishAnimations();
    // It is the same screen object as before, not a new one filled in again.
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->searchTextField()->text(), QStringLiteral("ros"));
    EXPECT_EQ(rowTexts(screen).size(), 2);
    // The chosen record is kept although the table's own row selection is dropped after a tap.
    ASSERT_TRUE(screen->selectedFragrance());
    EXPECT_EQ(screen->selectedFragrance()->fragranceId, 1);
    EXPECT_TRUE(screen->searchTextField()->isFirstResponder());
    EXPECT_TRUE(Keyboard::existingFor(screen->searchTextField())->isVisible());
}

// The on-screen keys and key events give the same text and the same list
// after every keystroke, in each of the four layouts.
TEST_F(SearchScreenTest, TypingOnTheKeysQueriesAsKeyEventsDoInEveryLayout)
{
    // Each text ends on fragrance 7 alone and needs keys of its layout: a space, è, ë, or ü with
    // ß. "süß" has to find the stored SÜSS, where one letter has become two.
    const std::pair<const char*, QString> cases[] = {
        {"en", QStringLiteral("de n")},
        {"fr", QStringLiteral("crème")},
        {"nl", QStringLiteral("noë")},
        {"de", QStringLiteral("süß")},
    };
    for (const auto& entry : cases) {
        // Plain variables rather than a structured binding: clang 14 cannot
        // capture a binding in the lambdas below.
        const char* const language = entry.first;
        const QString& text = entry.second;
        SCOPED_TRACE(language);
        // Set before open(), since the keyboard's layout is expected to follow the language in
        // force when the screen opens.
        LanguageUtil::setProcessLanguage(QString::fromLatin1(language));
        // Runs the typing and collects the ids listed after every change of the text, so that two
        // ways of typing can be compared step by step and not just at the end.
        auto listsAfterEachKey = [](KivoSearchViewController* screen, const std::function<void()>& type) {
            QList<QList<qint64>> lists;
            // Connected after the screen's own handler, so it sees the new list.
            QObject::connect(screen->searchTextField(), &TextField::textDidChange, screen, [&lists, screen] {
                QList<qint64> ids;
                for (const auto& row : screen->results()) {
                    ids << std::dynamic_pointer_cast<Fragrance>(row)->fragranceId;
                }
                lists << ids;
            });
            type();
            return lists;
        };
        KivoSearchViewController* onKeys = open(0);
        EXPECT_EQ(Keyboard::existingFor(onKeys->searchTextField())->language(), QString::fromLatin1(language));
        const auto byKeys = listsAfterEachKey(onKeys, [&] { typeOnKeys(onKeys, text); });
        // The text is copied here, before the next open() puts a second screen up.
        const QString keysText = onKeys->searchTextField()->text();

        KivoSearchViewController* onEvents = open(0);
        const auto byEvents =
            listsAfterEachKey(onEvents, [&] { test::typeKeys(onEvents->searchTextField(), text); });
        EXPECT_EQ(keysText, text);
        EXPECT_EQ(onEvents->searchTextField()->text(), text);
        // One list for each character, so "de n" has to give four. The check also makes sure there
        // is a last list to look at below.
        ASSERT_EQ(byKeys.size(), text.size());
        // Compares every intermediate list, so a keystroke that queried differently on the way
        // fails even when the final lists agree.
        EXPECT_EQ(byKeys, byEvents);
        EXPECT_EQ(byKeys.last(), QList<qint64>{7});
    }
}

TEST_F(SearchScreenTest, TheKeyboardsOverlapBecomesTheListsBottomInset)
{
    KivoSearchViewController* screen = open(0);
    TableView* table = screen->resultsTableView();
    Keyboard* keyboard = Keyboard::existingFor(screen->searchTextField());
    ASSERT_TRUE(keyboard->isVisible());
    // The list reaches the bottom of the canvas, so the whole keyboard
    // covers it.
    const QRect listOnCanvas(table->mapTo(navigation->canvas(), QPoint(0, 0)), table->size());
    // QRect's bottom() is top plus height minus one, hence the minus one on the canvas's height.
    ASSERT_EQ(listOnCanvas.bottom(), navigation->canvas()->height() - 1);
    EXPECT_EQ(table->contentInset(), QMarginsF(0, 0, 0, keyboard->height()));

    // Hiding by the keyboard's own key has to take the inset away again, or the list would keep an
    // empty strip at its end.
    QTest::mouseClick(keyboard->key(QStringLiteral("key_hide")), Qt::LeftButton);
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_EQ(table->contentInset(), QMarginsF(0, 0, 0, 0));

    // A keyboard of another height (French, with its accent row) gives its
    // own inset.
    LanguageUtil::setProcessLanguage(QStringLiteral("fr"));
    // The keyboard comes back through the field, now in French. Its height is read afterwards, so
    // the inset is compared with the new height.
    screen->searchTextField()->becomeFirstResponder();
    EXPECT_EQ(table->contentInset(), QMarginsF(0, 0, 0, keyboard->height()));
    EXPECT_GT(keyboard->height(), 300);
}

// What each watched widget painted: the union of its paint events' regions.
class PaintRecorder : public QObject {
public:
    // Regions are in each widget's own coordinates and add up until the hash is cleared. A widget
    // that painted nothing has no entry, and value() then gives an empty region.
    QHash<const QObject*, QRegion> painted;

    void watch(QWidget* widget) { widget->installEventFilter(this); }

protected:
    // Only takes notes: the base class's answer lets the event go on, so the widget still paints
    // as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(SearchScreenTest, AKeysPressRepaintsThatKeyAndNoOtherPartOfTheKeyboard)
{
    KivoSearchViewController* screen = open(0);
    TableView* table = screen->resultsTableView();
    Keyboard* keyboard = Keyboard::existingFor(screen->searchTextField());
    ASSERT_TRUE(keyboard->isVisible());
    QWidget* canvas = navigation->canvas();
    const QRect keyboardOnCanvas(keyboard->mapTo(canvas, QPoint(0, 0)), keyboard->size());
    // The last of the five rows reaches under the keyboard's top row of keys.
    ASSERT_EQ(table->visibleCells().size(), 5);
    const TableViewCell* last = table->cellForRow(IndexPath::forRow(4, 0));
    const QRect lastOnCanvas(last->mapTo(canvas, QPoint(0, 0)), last->size());
    // Without this overlap the test would prove little, as a changing row could not disturb the
    // keys above it.
    ASSERT_TRUE(lastOnCanvas.intersects(keyboardOnCanvas));

    PaintRecorder recorder;
    recorder.watch(keyboard);
    for (KeyboardKey* key : keyboard->keys()) {
        recorder.watch(key);
    }
    // Only the cells visible now are watched, so the checks on rows below rely on these same cells
    // being used again after the click.
    for (TableViewCell* cell : table->visibleCells()) {
        recorder.watch(cell);
    }
    // Paint events still waiting from the opening are delivered first and then forgotten, so what
    // is recorded afterwards comes from the click.
    QCoreApplication::processEvents();
    recorder.painted.clear();

    // "n" leaves four rows: the list changes, and the row under the keys goes.
    KeyboardKey* pressed = keyboard->key(KeyboardLayout::keyName(QLatin1Char('n')));
    ASSERT_NE(pressed, nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->rect().center());
    QCoreApplication::processEvents();
    // "n" drops only Ghost Mist. Cedar Noir, Crème de Noël Süß and Rosa Nera have it in their
    // names, Rose Absolue in MAISON.
    ASSERT_EQ(screen->results().size(), 4);

    // The pressed key must have painted; otherwise the checks for silence below would also pass
    // when nothing was drawn at all.
    EXPECT_FALSE(recorder.painted.value(pressed).isEmpty());
    for (KeyboardKey* key : keyboard->keys()) {
        if (key != pressed) {
            EXPECT_TRUE(recorder.painted.value(key).isEmpty()) << key->objectName().toStdString();
        }
    }
    // The keyboard's own ground is painted only behind the pressed key.
    EXPECT_TRUE((recorder.painted.value(keyboard) - pressed->geometry()).isEmpty())
        << "keyboard painted outside the key";
    // The third row shows another fragrance now and is drawn again; the
    // first keeps its texts and is not.
    EXPECT_EQ(rowTexts(screen).value(2), "Rosa Nera|Atelier Nord|L");
    // Row 2 was Ghost Mist before the click and Rosa Nera moved up into it.
    EXPECT_FALSE(recorder.painted.value(table->cellForRow(IndexPath::forRow(2, 0))).isEmpty());
    EXPECT_EQ(rowTexts(screen).value(0), "Cedar Noir|Atelier Nord|");
    EXPECT_TRUE(recorder.painted.value(table->cellForRow(IndexPath::forRow(0, 0))).isEmpty());
}

TEST_F(SearchScreenTest, EveryEditReArmsTheTimeoutAndForceupdateOnlyAsks)
{
    KivoSearchViewController* screen = open(0, Brands::Groups, {{"home_page_timeout", 90}});
    ASSERT_FALSE(UserDefaults::standard().hasKey(DeviceManager::kDbUpdateKey));
    // Counted after the screen is open, so the arming done by opening is left out.
    const quint64 before = services->timeout().armCount();
    typeOnKeys(screen, QStringLiteral("forceupdate"));
    // "forceupdate" has 11 letters, and each one arms the timeout once, even those after which the
    // list is empty.
    EXPECT_EQ(services->timeout().armCount(), before + 11);
    EXPECT_EQ(services->timeout().screen(), screen);
    // Nothing was reinstalled or marked: the flag is as it was and the
    // catalogue still answers.
    EXPECT_FALSE(UserDefaults::standard().hasKey(DeviceManager::kDbUpdateKey));
    EXPECT_EQ(DeviceManager::forceDBUpdate(), true);
    // One letter less leaves "forceupdat", an ordinary search that finds nothing.
    QTest::keyClick(screen->searchTextField(), Qt::Key_Backspace);
    EXPECT_TRUE(screen->results().isEmpty());
    screen->searchTextField()->clear();
    QTest::keyClicks(screen->searchTextField(), QStringLiteral("c"));
    // "c" finds Cedar Noir among others, so the catalogue can still be queried after the special
    // word.
    EXPECT_FALSE(screen->results().isEmpty());
}

TEST_F(SearchScreenTest, BrandModeLogsTheConfigurationWithItsSecretsMasked)
{
    // The capture has to exist before open(), because the configuration is logged while the screen
    // opens.
    test::LogCapture log;
    open(1);
    bool dumped = false;
    for (const QString& message : log.messages()) {
        if (message.contains(QStringLiteral("dictionary = "))) {
            dumped = true;
            // The setting's name stays readable and the secret is replaced by "(hidden)", so the
            // dump is still of use.
            EXPECT_TRUE(message.contains(QStringLiteral("consolidated_brand_search_on"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("(hidden)"))) << message.toStdString();
        }
        // Checked on every message, not only on the dump of the configuration.
        EXPECT_FALSE(message.contains(QStringLiteral("hunter2"))) << message.toStdString();
    }
    // Guards the loop: with no dump at all the checks inside it would never have run.
    EXPECT_TRUE(dumped);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The real results grid behind the brand search: a group none of whose
// brands has a stocked fragrance opens a grid without tiles.
TEST_F(SearchScreenTest, ABrandGroupWithNothingStockedOpensAnEmptyResultsGrid)
{
    services->registerScreen<KivoFragrancesResultsViewController>(KivoFragrancesResultsViewController::kIdentifier);
    // The fixture has tied this route to a recording page. It is pointed at the real grid here,
    // before the tap that follows it.
    storyboard->registerSegue(Routes::results.name(), KivoFragrancesResultsViewController::kIdentifier);
    KivoSearchViewController* screen = open(1);
    // Ghost Label is the group's only brand and its one fragrance, Ghost Mist, is not stocked, so
    // the list handed on is empty.
    const int row = rowNamed(screen, QStringLiteral("Ghost Group"));
    ASSERT_GE(row, 0);
    ASSERT_TRUE(screen->resultsTableView()->tapItem(IndexPath::forRow(row, 0)));
    auto* results = dynamic_cast<KivoFragrancesResultsViewController*>(navigation->topViewController());
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->fragrances().isEmpty());
    EXPECT_FALSE(results->hasHeader());
    CollectionView* grid = results->fragrancesCollectionView();
    // Summed over the sections, so the check holds for a grid without sections as well as for one
    // with empty sections.
    int tiles = 0;
    for (int section = 0; section < grid->numberOfSections(); ++section) {
        tiles += grid->numberOfItemsInSection(section);
    }
    EXPECT_EQ(tiles, 0);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A list longer than a page is read as it is scrolled, and scrolled to its
// end it holds the whole search's rows in its order.
TEST_F(SearchScreenTest, TheListReadsFurtherAsItIsScrolledToTheEnd)
{
    QString rows = QStringLiteral(
        "INSERT INTO fragrance (id, name, brand_id, brand_name, eng_search, brand_search, stocked) VALUES ");
    // The test needs more rows than the screen reads at first, which is checked below before any
    // scrolling. If that first portion grows to 150 or more, this number has to grow too.
    constexpr int kRoses = 150;
    // 37 and 101 share no factor, so the first 101 rows get different numbers (0, 37, 74, 10 and
    // so on) and the other 49 repeat them. Ids 1000 and 1101 are both "Rose 0", which puts equal
    // names into the list.
    for (int i = 0; i < kRoses; ++i) {
        // Names in another order than the ids, some of them the same.
        rows += QStringLiteral("%1(%2, 'Rose %3', 10, 'Maison', 'ROSE %3', 'MAISON', 1)")
                    .arg(i == 0 ? QString() : QStringLiteral(","))
                    .arg(1000 + i)
                    .arg((i * 37) % 101);
    }
    // The catalogue from SetUp is replaced before the screen is opened, so the search meets these
    // roses.
    useCatalogue(rows + QStringLiteral(";"));
    KivoSearchViewController* screen = open(0);
    screen->searchTextField()->setText(QStringLiteral("rose"));
    // The text is set in one go and the search then run by hand, in place of a query for every
    // letter.
    screen->searchTextUpdated();
    EXPECT_LT(screen->results().size(), kRoses);
    EXPECT_FALSE(screen->resultsComplete());

    TableView* table = screen->resultsTableView();
    // Each round scrolls to the last row read so far, which makes the list read on. The limit of
    // 50 turns a list that never completes into a failed check and not an endless loop.
    for (int scrolls = 0; scrolls < 50 && !screen->resultsComplete(); ++scrolls) {
        table->scrollToRow(IndexPath::forRow(int(screen->results().size()) - 1, 0), ItemView::ScrollPosition::Bottom,
                           Animated::No);
        // Gives work queued by the scrolling a chance to run before the list's size is read again.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(screen->resultsComplete());
    EXPECT_EQ(table->numberOfRowsInSection(0), kRoses);
    // The ids are compared, since names occur twice and could not show a row that was repeated or
    // left out where two portions meet.
    QList<qint64> shown;
    for (const auto& row : screen->results()) {
        shown << std::dynamic_pointer_cast<Fragrance>(row)->fragranceId;
    }
    QList<qint64> whole;
    for (const FragrancePtr& fragrance :
         FragranceManager().findFragrancesForSearchTerm(QStringLiteral("rose"), QStringLiteral("en"))) {
        whole << fragrance->fragranceId;
    }
    EXPECT_EQ(shown, whole);
}

}  // namespace
}  // namespace kivo
