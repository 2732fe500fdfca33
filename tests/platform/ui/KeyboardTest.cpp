/*
 * Drives a text field in a real window through its on-screen keyboard and checks what a user and
 * the screen behind it would notice. A test gives the field first responder status, finds the
 * keyboard that then exists for it, and taps keys by name. It then compares the field's text, its
 * change notifications, and the keyboard frames the fixture recorded. The language is process-wide
 * and takes effect when a field next becomes first responder, so each test sets it before that
 * call.
 */
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/PhysicalKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A kiosk window with one text field near the top of its canvas.
class KeyboardTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        LanguageUtil::setProcessLanguage(QStringLiteral("en"));
        window = std::make_unique<Window>();
        // The canvas is the field's parent and owns it, so the raw pointer needs no delete. A test
        // may still delete the field early, since a Qt child takes itself off its parent's list.
        field = new TextField(window->canvas());
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(40, 80, 600, 44);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The window's activation may have focused the field already; each
        // test starts with the keyboard put away.
        field->resignFirstResponder();
        // Connected only after the keyboard is put away, so frames caused by the window's
        // activation are not counted and posted starts empty for every test.
        QObject::connect(field, &TextField::keyboardFrameChanged,
                         [this](const QRect& begin, const QRect& end) { posted.append({begin, end}); });
    }
    void TearDown() override
    {
        // The window has to go here, not in the fixture's destructor: posted is declared after
        // window and would be destroyed first, while the lambda connected in SetUp still writes to
        // it.
        window.reset();
        LanguageUtil::setProcessLanguage({});
    }

    // Looked up afresh on each call, and null while no keyboard has been made for the field's
    // window. It needs a live field.
    Keyboard* keyboard() const { return Keyboard::existingFor(field); }

    // Taps the on-screen key by its driver name, as a finger would.
    void tap(const QString& name)
    {
        // The field must have become first responder before this, so that there is a keyboard to
        // ask. A missing key ends only this helper: ASSERT returns from tap(), and the calling
        // test carries on with the failure recorded.
        KeyboardKey* key = keyboard()->key(name);
        ASSERT_NE(key, nullptr) << name.toStdString();
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }

    void typeOnScreen(const QString& text)
    {
        // Key names ignore case ('a' and 'A' are both key_a), so texts typed this way are written
        // in lower case to compare equal afterwards.
        for (QChar c : text) {
            tap(KeyboardLayout::keyName(c));
        }
    }

    std::unique_ptr<Window> window;
    TextField* field = nullptr;
    // Begin and end frame of each notification, oldest first. Tests index into it and check its
    // size as they go, and none of them clears it.
    QList<std::pair<QRect, QRect>> posted;
};

TEST_F(KeyboardTest, EachLanguageHasItsLayoutAccentsAndNamedKeysThatFitTheCanvas)
{
    struct Case {
        const char* language;
        const char* firstLetters;  // the first letter row
        QString accents;
        // The language the keyboard reports once shown: the one asked for where it has a layout,
        // otherwise "en", as for "es".
        const char* fallsBackTo;
    };
    const Case cases[] = {
        {"en", "qwertyuiop", QString(), "en"},
        {"nl", "qwertyuiop", QStringLiteral("éëï"), "nl"},
        {"fr", "azertyuiop", QStringLiteral("éèêàâçôîïëùûœ"), "fr"},
        {"de", "qwertzuiop", QStringLiteral("äöüß"), "de"},
        {"es", "qwertyuiop", QString(), "en"},  // no layout of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageUtil::setProcessLanguage(QString::fromLatin1(c.language));
        field->resignFirstResponder();
        field->becomeFirstResponder();
        ASSERT_NE(keyboard(), nullptr);
        EXPECT_EQ(keyboard()->language(), QString::fromLatin1(c.fallsBackTo));

        QString firstRow;
        const auto& rows = keyboard()->keyboardLayout().rows;
        // A layout with accents has one more row ahead of its letters, so "qwertyuiop" is at index
        // 1 for "en" and "azertyuiop" at index 2 for "fr". value() gives an empty row for a bad
        // index, which fails the comparison below instead of crashing.
        for (const auto& key : rows.value(c.accents.isEmpty() ? 1 : 2)) {
            firstRow += key.text;
        }
        EXPECT_EQ(firstRow, QString::fromLatin1(c.firstLetters));

        // Names must be unique within a board, because tests find a key by its name alone.
        QSet<QString> names;
        for (KeyboardKey* key : keyboard()->keys()) {
            EXPECT_FALSE(names.contains(key->objectName())) << key->objectName().toStdString();
            names.insert(key->objectName());
            EXPECT_GE(key->width(), Keyboard::kMinimumKeySize) << key->objectName().toStdString();
            EXPECT_GE(key->height(), Keyboard::kMinimumKeySize) << key->objectName().toStdString();
            EXPECT_TRUE(keyboard()->rect().contains(key->geometry())) << key->objectName().toStdString();
        }
        for (QChar accent : c.accents) {
            EXPECT_TRUE(names.contains(KeyboardLayout::keyName(accent))) << QString(accent).toStdString();
        }
        for (const char* name : {"key_a", "key_z", "key_0", "key_9", "key_amp", "key_apos", "key_hyphen",
                                 "key_period", "key_space", "key_backspace", "key_hide"}) {
            EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
        }
        // The field has its default keyboard type here; the at sign comes only with the e-mail
        // type, tested further down.
        EXPECT_FALSE(names.contains(QStringLiteral("key_at")));
        EXPECT_EQ(keyboard()->geometry(), QRect(0, Window::kCanvasHeight - keyboard()->height(),
                                                Window::kCanvasWidth, keyboard()->height()));
    }
}

TEST_F(KeyboardTest, KeyNamesFollowTheDocumentedScheme)
{
    // Covers letters in either case, accented letters, punctuation, and a character without a name
    // of its own, which is called by its code point in hex: 0x00f1 becomes key_u00f1.
    const std::pair<QChar, const char*> cases[] = {
        {QChar('a'), "key_a"},          {QChar('A'), "key_a"},          {QChar('7'), "key_7"},
        {QChar(0x00e9), "key_eacute"},  {QChar(0x00df), "key_szlig"},   {QChar(0x0153), "key_oelig"},
        {QChar(' '), "key_space"},      {QChar('&'), "key_amp"},        {QChar('\''), "key_apos"},
        {QChar('-'), "key_hyphen"},     {QChar('.'), "key_period"},     {QChar('@'), "key_at"},
        {QChar('_'), "key_lowbar"},     {QChar(0x00f1), "key_u00f1"},
    };
    for (const auto& [c, name] : cases) {
        EXPECT_EQ(KeyboardLayout::keyName(c), QString::fromLatin1(name)) << name;
    }
}

// The on-screen keys and a physical keyboard give the same text and the
// same change notifications, one per keystroke, in every layout.
TEST_F(KeyboardTest, OnScreenKeysTypeWhatKeyEventsTypeInEveryLayout)
{
    struct Case {
        const char* language;
        QString text;
    };
    const Case cases[] = {
        {"en", QStringLiteral("d&g l'eau-2.0")},
        {"nl", QStringLiteral("één ïdee")},
        {"fr", QStringLiteral("crème brûlée à l'œillet ç")},
        {"de", QStringLiteral("süße öl ä")},
    };
    auto* physical = new TextField(window->canvas());
    physical->setGeometry(40, 140, 600, 44);
    physical->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageUtil::setProcessLanguage(QString::fromLatin1(c.language));
        field->clear();
        physical->clear();

        field->becomeFirstResponder();
        // Both spies are made anew in every round, so their counts start at zero for each
        // language.
        QSignalSpy onScreen(field, &TextField::textDidChange);
        typeOnScreen(c.text);
        tap(QStringLiteral("key_backspace"));

        // Takes the focus off the first field before real key events are sent; the next round's
        // becomeFirstResponder() brings it back.
        physical->setFocus();
        QSignalSpy byKeys(physical, &TextField::textDidChange);
        test::typeKeys(physical, c.text);
        QTest::keyClick(physical, Qt::Key_Backspace);

        EXPECT_EQ(field->text(), c.text.chopped(1));
        EXPECT_EQ(field->text(), physical->text());
        // One notification per character and one for the backspace: "süße öl ä" has 9 characters,
        // so 10. The ASSERTs also keep the index below within both lists.
        ASSERT_EQ(onScreen.size(), c.text.size() + 1);
        ASSERT_EQ(onScreen.size(), byKeys.size());
        for (int i = 0; i < onScreen.size(); ++i) {
            EXPECT_EQ(onScreen.at(i).at(0).toString(), byKeys.at(i).at(0).toString()) << i;
        }
    }
}

TEST_F(KeyboardTest, PastingAndTypingNotifyButTheProgramsOwnTextDoesNot)
{
    field->becomeFirstResponder();
    QSignalSpy changes(field, &TextField::textDidChange);
    field->setText(QStringLiteral("set by the screen"));
    EXPECT_EQ(changes.size(), 0);
    // Clearing is silent too: the count after the paste has to be exactly one.
    field->clear();
    QApplication::clipboard()->setText(QStringLiteral("Chanel"));
    field->paste();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().at(0).toString(), QStringLiteral("Chanel"));
    // A physical key typed while the on-screen keyboard shows still lands.
    QTest::keyClick(field, Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Chanel5"));
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(KeyboardTest, KeyboardShowsWithTheFocusAndPostsItsFramesAsItComesChangesAndGoes)
{
    // Either is fine, since the window's activation may or may not have brought the keyboard up
    // during SetUp.
    EXPECT_TRUE(keyboard() == nullptr || !keyboard()->isVisible());
    field->becomeFirstResponder();
    ASSERT_NE(keyboard(), nullptr);
    EXPECT_TRUE(keyboard()->isVisible());
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_EQ(posted.size(), 1);
    const QRect english = keyboard()->frameInHost();
    // QRect::bottom() is top + height - 1, so a board flush with the canvas edge ends one below
    // the canvas height.
    EXPECT_EQ(english.bottom(), Window::kCanvasHeight - 1);
    EXPECT_EQ(posted[0].second, english);
    EXPECT_GE(posted[0].first.top(), Window::kCanvasHeight);  // came from below the canvas

    // Tapping keys keeps the focus in the field.
    tap(QStringLiteral("key_a"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(posted.size(), 1);

    // A change of language shows at the next appearance; the French board
    // has its accent row, so its frame is taller.
    LanguageUtil::setProcessLanguage(QStringLiteral("fr"));
    // The field is first responder already, yet the call still counts as a new appearance: it
    // picks up French and posts a move from the English frame to the taller one.
    field->becomeFirstResponder();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(keyboard()->language(), QStringLiteral("fr"));
    EXPECT_EQ(posted[1].first, english);
    EXPECT_GT(posted[1].second.height(), english.height());

    // The hide key puts it away; a tap on the field brings it back.
    tap(QStringLiteral("key_hide"));
    EXPECT_FALSE(keyboard()->isVisible());
    EXPECT_FALSE(field->isFirstResponder());
    ASSERT_EQ(posted.size(), 3);
    EXPECT_GE(posted[2].second.top(), Window::kCanvasHeight);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(keyboard()->isVisible());
    ASSERT_EQ(posted.size(), 4);

    // A field that is hidden (its screen covered) lets the keyboard go.
    field->hide();
    EXPECT_FALSE(keyboard()->isVisible());
    EXPECT_EQ(keyboard()->client(), nullptr);
    EXPECT_EQ(posted.size(), 5);

    // And a field that is deleted does too.
    field->show();
    field->becomeFirstResponder();
    EXPECT_TRUE(keyboard()->isVisible());
    delete field;
    field = nullptr;
    // The keyboard outlives the field. It is looked up through the canvas because keyboard() would
    // pass the field, which is now null.
    EXPECT_FALSE(Keyboard::existingFor(window->canvas())->isVisible());
}

TEST_F(KeyboardTest, AFieldWhoseKeyboardGoesToAnotherFieldIsToldItHasGone)
{
    auto* other = new TextField(window->canvas());
    other->setGeometry(40, 160, 600, 44);
    other->show();
    QList<std::pair<QRect, QRect>> toOther;
    QObject::connect(other, &TextField::keyboardFrameChanged,
                     [&toOther](const QRect& begin, const QRect& end) { toOther.append({begin, end}); });
    field->becomeFirstResponder();
    ASSERT_EQ(posted.size(), 1);
    const QRect shown = posted[0].second;

    // In French the board is taller, so the new client sees a change too.
    LanguageUtil::setProcessLanguage(QStringLiteral("fr"));
    other->becomeFirstResponder();
    // Still found through the first field: both fields share one keyboard, and only its client has
    // changed.
    EXPECT_EQ(keyboard()->client(), other);
    // How many frames the first field hears of is left open; what counts is that the last one lies
    // below the canvas.
    ASSERT_GE(posted.size(), 2);
    EXPECT_GE(posted.last().second.top(), Window::kCanvasHeight) << "the first field's screen still sees a keyboard";
    ASSERT_EQ(toOther.size(), 1);
    EXPECT_EQ(toOther[0].second.bottom(), Window::kCanvasHeight - 1);
    EXPECT_GT(toOther[0].second.height(), shown.height());

    // Its going is the new client's news alone.
    const qsizetype toFirst = posted.size();
    other->resignFirstResponder();
    ASSERT_EQ(toOther.size(), 2);
    EXPECT_GE(toOther[1].second.top(), Window::kCanvasHeight);
    EXPECT_EQ(posted.size(), toFirst);
}

TEST_F(KeyboardTest, EMailFieldsGetTheAtSignAndTheLowLine)
{
    // Set before the field becomes first responder, so the board comes up with the extra keys.
    field->setKeyboardType(KeyboardType::EmailAddress);
    field->becomeFirstResponder();
    typeOnScreen(QStringLiteral("ann_b@shop.nl"));
    EXPECT_EQ(field->text(), QStringLiteral("ann_b@shop.nl"));
}

TEST_F(KeyboardTest, PressedKeysShowAndEveryLabelKeepsItsContrast)
{
    for (const char* language : {"en", "nl", "fr", "de"}) {
        LanguageUtil::setProcessLanguage(QString::fromLatin1(language));
        field->becomeFirstResponder();
        for (KeyboardKey* key : keyboard()->keys()) {
            for (bool pressed : {false, true}) {
                // 4.5 is the WCAG minimum for normal text, and it has to hold both at rest and
                // under the finger.
                EXPECT_GE(Keyboard::contrastRatio(key->labelColor(pressed), key->backgroundColor(pressed)), 4.5)
                    << language << " " << key->objectName().toStdString() << (pressed ? " pressed" : "");
            }
        }
    }
    // WCAG's own reference points.
    EXPECT_NEAR(Keyboard::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    // This grey has a relative luminance of about 0.181, so the ratio is 1.05 / 0.231, about 4.54,
    // just above the limit used above.
    EXPECT_NEAR(Keyboard::contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);

    // The finger on a key changes what the key looks like, and lifting it
    // restores it.
    KeyboardKey* key = keyboard()->key(QStringLiteral("key_e"));
    const QImage resting = key->grab().toImage();
    QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
    EXPECT_TRUE(key->isDown());
    const QImage pressed = key->grab().toImage();
    // Compares one pixel near the key's top left corner, so the background itself has to change.
    EXPECT_NE(pressed.pixelColor(6, 6), resting.pixelColor(6, 6));
    QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
    EXPECT_EQ(key->grab().toImage().pixelColor(6, 6), resting.pixelColor(6, 6));
}

TEST_F(KeyboardTest, HoldingBackspaceKeepsDeletingUntilReleased)
{
    field->becomeFirstResponder();
    field->setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    KeyboardKey* backspace = keyboard()->key(QStringLiteral("key_backspace"));
    QTest::mousePress(backspace, Qt::LeftButton, {}, backspace->rect().center());
    QElapsedTimer clock;
    clock.start();
    // Going from 26 characters to 20 takes six deletions from a single press, so the repeat has to
    // run. qWait() lets its timer fire, and the 10 seconds keep a broken repeat from hanging the
    // test.
    while (field->text().size() > 20 && clock.elapsed() < 10000) {
        QTest::qWait(20);
    }
    QTest::mouseRelease(backspace, Qt::LeftButton, {}, backspace->rect().center());
    // Read after the release, and possibly below 20, since more than one deletion can fall within
    // a wait.
    const qsizetype left = field->text().size();
    EXPECT_LE(left, 20);
    QTest::qWait(3 * KeyboardKey::kRepeatIntervalMs);
    EXPECT_EQ(field->text().size(), left);  // released: no more deletions
    // What remains is a prefix of the alphabet, so every deletion came off the end.
    EXPECT_TRUE(QStringLiteral("abcdefghijklmnopqrstuvwxyz").startsWith(field->text()));

    // A short tap deletes exactly one character.
    tap(QStringLiteral("key_backspace"));
    EXPECT_EQ(field->text().size(), left - 1);
}

}  // namespace
}  // namespace kivo
