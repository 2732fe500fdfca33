// The accessible kiosk on Qt's offscreen platform: the prompt before the
// kiosk timeout goes home, more time in accessible mode, and the keypad's
// focus ring and speech over the shell's screens.
#include "shell/KioskAccessibility.h"
#include "driver/ClippedText.h"
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/KeypadNavigator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/TimeoutPrompt.h"
#include "tests/app/ShellTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace kivo {
namespace {

using test::ShellEnvironment;

// A screen with no content of its own: it inherits the base controller's constructors and nothing
// more. With only the bar's buttons on it, the tests know which elements the ring can reach, and
// the timeout they watch is the one every base screen gets.
class PlainScreen : public KivoBaseViewController {
public:
    using KivoBaseViewController::KivoBaseViewController;
};

// Each test launches the kiosk through openPlainAboveHome() or launch(), then drives it with real
// key and mouse events. The timeout is set off by promptNow() and fireNow(), so no test waits 30
// seconds. Tests that launch more than once call kiosk_.reset() in between, so that each launch
// starts from its own configuration.
class AccessibleKioskTest : public ShellEnvironment {
protected:
    void SetUp() override
    {
        // GoogleTest runs only the most derived SetUp(), so the base fixture's has to be called
        // here, before the tables are written.
        ShellEnvironment::SetUp();
        // The English table has no home tile texts, because the layout check in the large text
        // test opens the kiosk in French. The "%@" in timeout.message is where the seconds left
        // are put in: "Home in 20 seconds."
        writeTable("en", {{"all.back", "Back"},
                          {"intro.get_started", "Get started"},
                          {"timeout.title", "Do you need more time?"},
                          {"timeout.message", "Home in %@ seconds."},
                          {"timeout.more_time", "I need more time"},
                          {"access.screen.home_view", "Home"},
                          {"access.screen.intro_view", "Welcome"},
                          {"access.role.button", "button"},
                          {"access.home", "Home"},
                          {"access.large_text.on", "Large text on"},
                          {"access.large_text.off", "Large text off"}});
        writeTable("fr", {{"all.back", "Retour"},
                          {"intro.get_started", "Commencer"},
                          {"timeout.title", "Avez-vous besoin de plus de temps ?"},
                          {"timeout.message", "Accueil dans %@ secondes."},
                          {"timeout.more_time", "J'ai besoin de plus de temps"},
                          {"access.screen.home_view", "Accueil"},
                          {"access.screen.intro_view", "Bienvenue"},
                          {"access.role.button", "bouton"},
                          {"access.home", "Accueil"},
                          {"access.large_text.on", "Grands caractères activés"},
                          {"access.large_text.off", "Grands caractères désactivés"},
                          {"home.match_my_favourite.title", "COMME MON PARFUM PRÉFÉRÉ"},
                          {"home.match_my_favourite.body",
                           "Indiquez le parfum que vous aimez et découvrez de nouvelles "
                           "fragrances au même caractère."},
                          {"home.explore_families.title", "EXPLORER LES FAMILLES"},
                          {"home.explore_families.body",
                           "Faites tourner la roue des parfums et explorez les quatorze "
                           "familles olfactives."},
                          {"home.search_by_scent.title", "RECHERCHER PAR NOTE"},
                          {"home.search_by_scent.body",
                           "Choisissez un ingrédient que vous aimez, de la rose à la "
                           "vanille, et trouvez les parfums construits autour de lui."},
                          {"home.browse_by_style.title", "PARCOURIR PAR STYLE"},
                          {"home.browse_by_style.body", "Du frais au sensuel : trouvez l'humeur qui vous ressemble."},
                          {"home.search_by_brand.title", "RECHERCHER PAR MARQUE"},
                          {"home.search_by_brand.body", "Accédez directement aux parfums de votre maison préférée."}});
    }

    // The kiosk in `language`, with a plain screen above home.
    KivoHomeViewController* openPlainAboveHome(const QString& language, const QVariantMap& extra = {})
    {
        // With these 30 seconds and a prompt that shows for 20, the prompt is due after 10. Values
        // in `extra` replace those of the same key here, since QMap's insert() of a whole map
        // overwrites.
        QVariantMap config{{"home_page_timeout", 30.0}, {"languages", QVariantList{"en", "fr"}}};
        config.insert(extra);
        writeConfig(config);
        // The language and the configuration are stored before launch(), so the kiosk comes up
        // with both already in place.
        UserDefaults::standard().setObject(UserDefaults::kLanguagesKey, QStringList{language});
        navigation_ = launch();
        // Registered again after every launch, and before the storyboard is asked for the same
        // name further down.
        services().registerScreen<PlainScreen>("a11y_plain_view");
        auto* intro = qobject_cast<KivoIntroViewController*>(navigation_->viewControllers().value(0));
        QTest::mouseClick(intro->goButton(), Qt::LeftButton);
        // Lets the click's effects finish, so that home is on top when it is looked up next.
        processEvents(0);
        // Null when the click did not lead to the home screen. Callers check the returned pointer
        // before going on, and some later compare it with the top screen to see that the kiosk
        // came back to this very object.
        auto* home = qobject_cast<KivoHomeViewController*>(navigation_->topViewController());
        navigation_->pushViewController(
            services().storyboard().instantiateViewController("a11y_plain_view"), Animated::No);
        processEvents(0);
        return home;
    }

    // One entry for each utterance, the language and the text parted by a tab, such as
    // "fr\tAccueil, bouton". The list is empty while there is no file. Skipping empty parts drops
    // the piece after the final line break, so last() is the latest thing spoken.
    QStringList spokenLines() const
    {
        QFile file(documentsFile("speech.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Points at the navigation of the kiosk launched last and is set again by each launch. It must
    // not be used between kiosk_.reset() and the next launch.
    NavigationController* navigation_ = nullptr;
};

// Runs the same closing checks after three ways of answering: the button, a key and a touch beside
// the button. Each case launches its own kiosk, so the language can differ from case to case.
TEST_F(AccessibleKioskTest, ThePromptGivesMoreTimeInTheChosenLanguage)
{
    enum class Answer { Button, Key, Touch };
    struct Case {
        const char* name;
        const char* language;
        Answer answer;
        const char* title;
        const char* button;
    } const cases[] = {
        {"button_en", "en", Answer::Button, "Do you need more time?", "I need more time"},
        {"key_fr", "fr", Answer::Key, "Avez-vous besoin de plus de temps ?", "J'ai besoin de plus de temps"},
        {"touch_en", "en", Answer::Touch, "Do you need more time?", "I need more time"},
    };
    for (const Case& c : cases) {
        KivoHomeViewController* home = openPlainAboveHome(QString::fromLatin1(c.language));
        ASSERT_NE(home, nullptr) << c.name;
        ViewController* plain = navigation_->topViewController();
        KioskTimeout& timeout = services().timeout();
        // The prompt comes 20 seconds before the timeout would go home.
        EXPECT_DOUBLE_EQ(timeout.promptDelay(), 10.0) << c.name;
        EXPECT_EQ(Alert::current(), nullptr) << c.name;

        // Opens the prompt at once instead of waiting out the 10 seconds.
        timeout.promptNow();
        Alert* alert = Alert::current();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->title(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(alert->buttonTitles(), QStringList{QString::fromUtf8(c.button)}) << c.name;
        // Looks for the number alone, because the sentence around it depends on the language.
        EXPECT_TRUE(alert->message().contains("20")) << c.name;
        // It counts down once a second.
        EXPECT_TRUE(waitUntil([&] { return Alert::current() && Alert::current()->message().contains("19"); }, 3000))
            << c.name;

        // Taken right before the answer, so that the check for `armed + 1` proves the answer armed
        // the timeout exactly once, neither skipping it nor doing it twice.
        const quint64 armed = timeout.armCount();
        switch (c.answer) {
        case Answer::Button:
            EXPECT_TRUE(alert->tapButton(QString::fromUtf8(c.button)));
            break;
        case Answer::Key:
            // Shift presses no button, so the prompt closing shows that a key press is enough by
            // itself. It must also be a key that does not start accessible mode, or the interval
            // checked below would be 90 instead of 30.
            QTest::keyClick(navigation_->canvas(), Qt::Key_Shift);
            break;
        case Answer::Touch:
            // A point near the overlay's top left corner instead of the button: a touch there
            // counts as an answer too.
            QTest::mouseClick(alert->overlay(), Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        processEvents(0);
        // Gone without a trace: no alert, the same screen, the timeout armed
        // afresh for the whole time.
        EXPECT_EQ(Alert::current(), nullptr) << c.name;
        EXPECT_FALSE(timeout.prompt().isOpen()) << c.name;
        EXPECT_EQ(navigation_->topViewController(), plain) << c.name;
        EXPECT_EQ(timeout.armCount(), armed + 1) << c.name;
        EXPECT_EQ(timeout.screen(), plain) << c.name;
        EXPECT_DOUBLE_EQ(timeout.interval(), 30.0) << c.name;
        // Ends this case's kiosk before the next case writes its configuration and language.
        kiosk_.reset();
    }
}

// The timeout fires while the prompt is still open. The prompt has to close along with the move
// home, or it would be left standing over the home screen for the next customer.
TEST_F(AccessibleKioskTest, WhenThePromptRunsOutTheKioskGoesHomeAsBefore)
{
    KivoHomeViewController* home = openPlainAboveHome(QStringLiteral("en"));
    ASSERT_NE(home, nullptr);
    services().timeout().promptNow();
    ASSERT_NE(Alert::current(), nullptr);
    services().timeout().fireNow();
    processEvents(0);
    EXPECT_EQ(navigation_->topViewController(), home);
    EXPECT_EQ(Alert::current(), nullptr);
    EXPECT_FALSE(services().timeout().prompt().isOpen());
    // Home's own appearing armed the timeout again, as it always has.
    EXPECT_EQ(services().timeout().screen(), home);
}

// With 5 seconds in all there is no room for a 20 second prompt (5 - 20 is negative), so the
// prompt delay is 0, which stands for no prompt. The timeout itself is still armed.
TEST_F(AccessibleKioskTest, AShortTimeoutHasNoPrompt)
{
    writeConfig({{"home_page_timeout", 5.0}});
    navigation_ = launch();
    EXPECT_TRUE(services().timeout().isArmed());
    EXPECT_DOUBLE_EQ(services().timeout().promptDelay(), 0.0);
}

// The first keypad key multiplies the configured 30 seconds: by 3 when no factor is given (90), by
// 2 when the configuration says so (60), and by 3 again when the value is not a number. The prompt
// moves with it and comes 20 seconds before the longer time ends, after 70 or 40 seconds.
TEST_F(AccessibleKioskTest, TheFirstKeypadKeyStartsAccessibleModeWithMoreTime)
{
    struct Case {
        const char* name;
        QVariant factor;
        double interval;
    } const cases[] = {
        {"default", QVariant(), 90.0},
        {"configured", QVariant(2.0), 60.0},
        {"unusable", QVariant(QStringLiteral("lots")), 90.0},
    };
    for (const Case& c : cases) {
        QVariantMap extra{{"speech_output", "speech.txt"}};
        // An invalid QVariant means the key is left out of the configuration altogether, which is
        // how the default factor is reached.
        if (c.factor.isValid()) {
            extra.insert("accessible_timeout_factor", c.factor);
        }
        ASSERT_NE(openPlainAboveHome(QStringLiteral("en"), extra), nullptr) << c.name;
        KeypadNavigator* navigator = kiosk_->accessibility()->navigator();
        // Typing a letter is no keypad key: nothing changes.
        QTest::keyClick(navigation_->canvas(), Qt::Key_A);
        EXPECT_FALSE(navigator->isAccessibleMode()) << c.name;
        EXPECT_DOUBLE_EQ(services().timeout().interval(), 30.0) << c.name;

        QTest::keyClick(navigation_->canvas(), Qt::Key_Down);
        processEvents(0);
        EXPECT_TRUE(navigator->isAccessibleMode()) << c.name;
        EXPECT_DOUBLE_EQ(services().timeout().interval(), c.interval) << c.name;
        EXPECT_DOUBLE_EQ(services().timeout().promptDelay(), c.interval - TimeoutPrompt::kSeconds) << c.name;
        // The ring is on an element and shows.
        ASSERT_NE(navigator->focused(), nullptr) << c.name;
        EXPECT_TRUE(navigator->ring()->isVisible()) << c.name;

        // The customer has gone: the timeout ends accessible mode.
        services().timeout().fireNow();
        processEvents(0);
        EXPECT_FALSE(navigator->isAccessibleMode()) << c.name;
        EXPECT_FALSE(navigator->ring()->isVisible()) << c.name;
        EXPECT_DOUBLE_EQ(services().timeout().interval(), 30.0) << c.name;
        kiosk_.reset();
        QFile::remove(documentsFile("speech.txt"));
    }
}

// Checks the exact words sent to speech, first for a bar button and then for the prompt. French is
// used so that a text taken from the wrong table would show.
TEST_F(AccessibleKioskTest, ThePromptIsSpokenAndTheHomeButtonHasAName)
{
    ASSERT_NE(openPlainAboveHome(QStringLiteral("fr"), {{"speech_output", "speech.txt"}}), nullptr);
    QTest::keyClick(navigation_->canvas(), Qt::Key_Down);
    processEvents(0);
    // The plain screen has only the bar: its back and home buttons.
    QStringList lines = spokenLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("fr\t")) << lines.last().toStdString();

    KeypadNavigator* navigator = kiosk_->accessibility()->navigator();
    QWidget* home = navigation_->canvas()->findChild<QWidget*>("homeButton");
    ASSERT_NE(home, nullptr);
    // The bar has two buttons, so four presses are enough to reach the home button from wherever
    // the ring starts. The bound ends the loop if the ring never gets there, and the check after
    // it then fails.
    for (int i = 0; i < 4 && navigator->focused() != home; ++i) {
        QTest::keyClick(navigation_->canvas(), Qt::Key_Right);
    }
    ASSERT_EQ(navigator->focused(), home);
    EXPECT_EQ(spokenLines().last(), "fr\tAccueil, bouton");

    services().timeout().promptNow();
    processEvents(0);
    lines = spokenLines();
    ASSERT_FALSE(lines.isEmpty());
    // The whole prompt is one utterance: the title, the message with 20 in place of "%@", then the
    // focused button's text and role. Looking at the last line alone therefore covers all of it.
    EXPECT_EQ(lines.last(),
              "fr\tAvez-vous besoin de plus de temps ? Accueil dans 20 secondes. J'ai besoin de plus de temps, bouton");
}

// Both cases share the way to an open prompt with the ring on its button and part only at the end:
// selecting keeps the customer's accessible mode, while running out clears it.
TEST_F(AccessibleKioskTest, InAccessibleModeThePromptIsAnsweredWithTheKeypadOrRunsOut)
{
    enum class Then { Select, RunOut };
    struct Case {
        const char* name;
        Then then;
    } const cases[] = {{"select_gives_more_time", Then::Select}, {"running_out_goes_home", Then::RunOut}};
    for (const Case& c : cases) {
        KivoHomeViewController* home = openPlainAboveHome(QStringLiteral("en"), {{"speech_output", "speech.txt"}});
        ASSERT_NE(home, nullptr) << c.name;
        ViewController* plain = navigation_->topViewController();
        KeypadNavigator* navigator = kiosk_->accessibility()->navigator();
        QTest::keyClick(navigation_->canvas(), Qt::Key_Down);
        processEvents(0);
        ASSERT_TRUE(navigator->isAccessibleMode()) << c.name;
        KioskTimeout& timeout = services().timeout();
        EXPECT_DOUBLE_EQ(timeout.interval(), 90.0) << c.name;

        // The prompt takes the ring, on its one button, and is spoken.
        timeout.promptNow();
        // Lets the ring move to the prompt and the speech be written before either is looked at.
        processEvents(0);
        ASSERT_NE(Alert::current(), nullptr) << c.name;
        // The cast gives null when the ring is on something other than a push button, and the
        // check after it then stops the test.
        auto* button = qobject_cast<QPushButton*>(navigator->focused());
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), "I need more time") << c.name;
        // value() with an index of -1 gives an empty string, so a missing speech file shows as a
        // failed comparison here, where last() on an empty list would not be allowed.
        EXPECT_EQ(spokenLines().value(spokenLines().size() - 1),
                  "en\tDo you need more time? Home in 20 seconds. I need more time, button")
            << c.name;

        const quint64 armed = timeout.armCount();
        if (c.then == Then::Select) {
            // Return is sent to the canvas, not to the button, so it is the keypad handling that
            // has to pass the press on to the focused element.
            QTest::keyClick(navigation_->canvas(), Qt::Key_Return);
            processEvents(0);
            // The same screen, armed afresh for the longer time, the ring
            // back on it and accessible mode still on.
            EXPECT_EQ(Alert::current(), nullptr) << c.name;
            EXPECT_EQ(navigation_->topViewController(), plain) << c.name;
            EXPECT_EQ(timeout.armCount(), armed + 1) << c.name;
            EXPECT_DOUBLE_EQ(timeout.interval(), 90.0) << c.name;
            EXPECT_TRUE(navigator->isAccessibleMode()) << c.name;
            ASSERT_NE(navigator->focused(), nullptr) << c.name;
            EXPECT_TRUE(navigation_->canvas()->isAncestorOf(navigator->focused())) << c.name;
        } else {
            timeout.fireNow();
            processEvents(0);
            // Home as without the keypad, and the next customer starts afresh.
            EXPECT_EQ(navigation_->topViewController(), home) << c.name;
            EXPECT_EQ(Alert::current(), nullptr) << c.name;
            EXPECT_FALSE(navigator->isAccessibleMode()) << c.name;
            EXPECT_DOUBLE_EQ(timeout.interval(), 30.0) << c.name;
        }
        // The kiosk goes before its speech file does, so that the next case begins with none of
        // this one's lines.
        kiosk_.reset();
        QFile::remove(documentsFile("speech.txt"));
    }
}

// First checks the two ring colours by calculation against several grounds, then reads pixels from
// the painted screen to see that those colours really appear where the ring is.
TEST_F(AccessibleKioskTest, TheFocusRingStandsOutOnLightAndDarkGround)
{
    // The ring's two colours: whatever the ground, one of them differs from
    // it by 3:1 or more.
    const auto luminance = [](QColor c) {
        // Turns an sRGB channel from 0 to 1 into linear light, as the WCAG contrast formula wants:
        // a straight line near black, a power curve above it. For 0x80, about 0.502, it gives
        // about 0.216.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The WCAG contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05).
    // The lighter colour goes on top, so the order of the arguments does not matter.
    const auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a) + 0.05;
        const double lb = luminance(b) + 0.05;
        return std::max(la, lb) / std::min(la, lb);
    };
    for (const QColor ground : {QColor(Qt::white), QColor(Qt::black), QColor(0x0d, 0x0d, 0x0f), QColor(0x80, 0x80, 0x80),
                                QColor(0xc6, 0xa1, 0x5b), QColor(0x0a, 0x5b, 0xc4)}) {
        // Only the better of the two colours has to reach 3:1. A single colour would vanish on a
        // ground like itself, which is why the ring has two.
        const double best =
            std::max(contrast(FocusRing::innerColor(), ground), contrast(FocusRing::outerColor(), ground));
        EXPECT_GE(best, 3.0) << ground.name().toStdString();
    }

    // And it is painted on the screen round the focused element.
    ASSERT_NE(openPlainAboveHome(QStringLiteral("en")), nullptr);
    QTest::keyClick(navigation_->canvas(), Qt::Key_Down);
    processEvents(0);
    KeypadNavigator* navigator = kiosk_->accessibility()->navigator();
    ASSERT_NE(navigator->focused(), nullptr);
    // The ring's geometry is used as image coordinates below. That holds as long as the ring's
    // parent is the canvas and the picture has one pixel for each logical pixel.
    const QImage shot = navigation_->canvas()->grab().toImage();
    const QRect ring = navigator->ring()->geometry();
    // One pixel in from the corner lies in the outer band. The second sample is kWidth - 2 pixels
    // in, past that band but still within the ring, and halfway down so that the corners play no
    // part.
    EXPECT_EQ(shot.pixelColor(ring.topLeft() + QPoint(1, 1)), FocusRing::outerColor());
    EXPECT_EQ(shot.pixelColor(ring.topLeft() + QPoint(FocusRing::kWidth - 2, ring.height() / 2)),
              FocusRing::innerColor());
}

// Follows the text scale through one kiosk with the normal size and one with large text
// configured. F3 switches between 1.0 and 1.5, and a customer leaving puts back whatever the
// configuration asks for, not simply 1.0.
TEST_F(AccessibleKioskTest, LargeTextByKeypadAndByConfigurationGoesBackWhenTheCustomerLeaves)
{
    // The bar's back button, on the screen on top.
    const auto backSize = [this] {
        QWidget* bar = navigation_->navigationBar();
        auto* back = bar->findChild<QWidget*>("backButton");
        // A size of 0 stands for a missing button, and the check that `normal` is above 0 keeps
        // such a value from becoming the reference.
        if (back == nullptr) {
            return 0.0;
        }
        // The fonts are sized in pixels, which scale to the nearest pixel.
        return back->font().pointSizeF() > 0 ? back->font().pointSizeF() : qreal(back->font().pixelSize());
    };
    const auto lastSpoken = [this] {
        const QStringList lines = spokenLines();
        return lines.isEmpty() ? QString() : lines.last();
    };
    QVariantMap extra{{"speech_output", "speech.txt"}};
    KivoHomeViewController* home = openPlainAboveHome(QStringLiteral("fr"), extra);
    ASSERT_NE(home, nullptr);
    // Comparing the joined texts with an empty string, instead of checking for an empty list,
    // makes a failure print the very texts that were cut off.
    EXPECT_EQ(clippedTexts(navigation_->canvas()).join(u'\n').toStdString(), "");
    const qreal normal = backSize();
    ASSERT_GT(normal, 0);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.0);
    // F3 is a keypad key: the first press starts accessible mode only.
    QTest::keyClick(navigation_->canvas(), Qt::Key_F3);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.0);
    QTest::keyClick(navigation_->canvas(), Qt::Key_F3);
    processEvents(0);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.5);
    // The half pixel allows for rounding: a 15 pixel font scales to 22.5 and is measured as 22 or
    // 23.
    EXPECT_NEAR(backSize(), normal * 1.5, 0.5);
    EXPECT_EQ(lastSpoken(), QString::fromUtf8("fr\tGrands caractères activés"));
    // A screen made while the text is large shows it large too.
    navigation_->pushViewController(services().storyboard().instantiateViewController("a11y_plain_view"),
                                    Animated::No);
    processEvents(0);
    EXPECT_NEAR(backSize(), normal * 1.5, 0.5);
    // The home screen, laid out before, was laid out again round its larger
    // texts.
    navigation_->popToViewController(home, Animated::No);
    processEvents(0);
    EXPECT_EQ(clippedTexts(navigation_->canvas()).join(u'\n').toStdString(), "");
    // The customer leaves: the next one starts with the shop's size.
    services().timeout().fireNow();
    processEvents(0);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.0);
    // Compared exactly this time, as nothing is rounded when the scale is back at 1.0.
    EXPECT_DOUBLE_EQ(backSize(), normal);
    kiosk_.reset();
    QFile::remove(documentsFile("speech.txt"));

    // A shop that wants large text for everyone keeps it between customers.
    extra.insert("large_text", true);
    // `extra` still holds the speech file's name, so this kiosk speaks as well. `normal` was
    // measured in the French one and still serves here, as the size does not depend on the
    // language.
    ASSERT_NE(openPlainAboveHome(QStringLiteral("en"), extra), nullptr);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.5);
    EXPECT_NEAR(backSize(), normal * 1.5, 0.5);
    // Down only starts accessible mode. Without it the F3 that follows would be the first keypad
    // key and would leave the text size alone.
    QTest::keyClick(navigation_->canvas(), Qt::Key_Down);
    QTest::keyClick(navigation_->canvas(), Qt::Key_F3);
    processEvents(0);
    EXPECT_DOUBLE_EQ(backSize(), normal);
    EXPECT_EQ(lastSpoken(), "en\tLarge text off");
    // The customer had switched large text off, yet leaving brings back 1.5, because that is the
    // shop's own setting.
    services().timeout().fireNow();
    processEvents(0);
    EXPECT_DOUBLE_EQ(services().textScale(), 1.5);
    EXPECT_NEAR(backSize(), normal * 1.5, 0.5);
}

}  // namespace
}  // namespace kivo
