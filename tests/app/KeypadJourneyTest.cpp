// A customer's whole visit with the keypad alone, through the remote
// driver's keys (no taps): intro, language, home, search, a fragrance, its
// details, the share panel and back home, in two languages. Every step
// checks where the focus ring is and what was spoken (the speech file).
#include "tests/app/KeypadJourney.h"

#include <QRegularExpression>

namespace {

using kivo::test::KeypadJourney;

TEST_F(KeypadJourney, AVisitWithTheKeypadAloneInTwoLanguages)
{
    struct Words {
        const char* language;
        const char* flag;        // the intro's language button
        const char* flagName;    // its spoken name
        const char* start;       // the start button, in the chosen language
        const char* home;        // home's first button as spoken, its start
        const char* search;      // the search screen's arrival
        const char* list;        // a list's role word
        const char* keyboard;
        const char* key;         // a key's role word
        const char* item;        // a list item's role word
        const char* details;     // the details screen's arrival
        const char* homeButton;
        const char* share;
        const char* mail;
    } const cases[] = {
        {"en", "language_101", "English", "Get started, button", "Home. MATCH MY FAVOURITE, button",
         "Search. Type the name of a fragrance you love, text field", ", list", "Keyboard, select to enter its keys",
         "key", ", list item", "Fragrance details. View pyramid, button", "Home, button",
         "Send or print this page, button", "E-mail, button"},
        {"fr", "language_102", "Français", "Commencer, bouton", "Accueil. COMME MON PARFUM PRÉFÉRÉ, bouton",
         "Recherche. Saisissez le nom d'un parfum que vous aimez, champ de texte", ", liste",
         "Clavier, sélection pour entrer dans ses touches", "touche", ", élément de liste",
         "Détails du parfum. Voir la pyramide, bouton", "Accueil, bouton", "Envoyer ou imprimer cette page, bouton",
         "E-mail, bouton"},
    };
    for (const Words& w : cases) {
        SCOPED_TRACE(w.language);
        QDir(dir_.filePath("documents")).removeRecursively();
        start();
        const QString lang = QString::fromLatin1(w.language) + "\t";

        // The first key starts accessible mode on the intro's start button.
        After a = press("Down");
        EXPECT_EQ(a.focus, "goButton");
        EXPECT_EQ(a.spoken, "en\tWelcome. Get started, button");
        a = pressUntil("Right", "en\t" + QString::fromUtf8(w.flagName) + ", button", 4);
        EXPECT_EQ(a.focus, w.flag);
        a = press("Return");  // the language changes at once
        EXPECT_TRUE(a.spoken.startsWith(lang + QString::fromUtf8(w.flagName) + ", ")) << a.spoken.toStdString();
        a = pressUntil("Left", lang + QString::fromUtf8(w.start), 4);
        EXPECT_EQ(a.focus, "goButton");

        a = press("Return");
        EXPECT_EQ(a.screen, "KivoHomeViewController");
        EXPECT_EQ(a.focus, "matchButton");
        EXPECT_TRUE(a.spoken.startsWith(lang + QString::fromUtf8(w.home))) << a.spoken.toStdString();

        a = press("Return");
        EXPECT_EQ(a.screen, "KivoSearchViewController");
        EXPECT_EQ(a.focus, "searchTextField");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.search));
        a = press("Down");
        EXPECT_EQ(a.focus, "resultsTableView");
        EXPECT_TRUE(a.spoken.endsWith(QString::fromUtf8(w.list))) << a.spoken.toStdString();
        a = press("Down");
        EXPECT_EQ(a.focus, "keyboard");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.keyboard));

        // Into the keyboard: its keys in rows; select types the key.
        a = press("Return");
        EXPECT_EQ(a.focus, "key_1");
        const QString key = QStringLiteral(", ") + QString::fromUtf8(w.key);
        a = pressUntil("Right", lang + "r" + key, 40);
        EXPECT_EQ(a.focus, "key_r");
        press("Return");
        a = pressUntil("Right", lang + "o" + key, 10);
        EXPECT_EQ(a.focus, "key_o");
        press("Return");
        const QJsonObject typed = send("dump");
        EXPECT_EQ(kivo::test::viewNamed(typed, "searchTextField")["text"].toString(), "ro");

        // Out of the keyboard, up to the list, into it, and the first row.
        const QString fragrance = openFirstResult(w.language, QString::fromUtf8(w.item), a);
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.details));

        // The page read out on request: its texts in reading order.
        a = press("F2");
        EXPECT_TRUE(a.spoken.contains(". " + fragrance + ". ")) << a.spoken.toStdString();

        // The bar's buttons lie before the page: up reaches them.
        a = press("Up");
        EXPECT_EQ(a.focus, "homeButton");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.homeButton));
        a = press("Up");
        EXPECT_EQ(a.focus, "shareButtonItem");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.share));
        a = press("Return");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.mail));
        // Back closes the panel and returns to the page.
        a = press("Escape");
        EXPECT_EQ(a.screen, "KivoFragranceDetailsViewController");
        EXPECT_EQ(a.spoken, lang + QString::fromUtf8(w.details));
        a = press("Up");
        EXPECT_EQ(a.focus, "homeButton");
        a = press("Return");
        EXPECT_EQ(a.screen, "KivoHomeViewController");
        EXPECT_EQ(a.focus, "matchButton");
        EXPECT_TRUE(a.spoken.startsWith(lang + QString::fromUtf8(w.home))) << a.spoken.toStdString();

        EXPECT_TRUE(send("quit")["ok"].toBool());
        ASSERT_TRUE(kivo_->waitForFinished(10000));
        EXPECT_EQ(kivo_->exitCode(), 0);
    }
}

TEST_F(KeypadJourney, TheWheelTurnsOneFamilyAKeyAndSelectOpensIt)
{
    start();
    press("Down");
    After a = press("Return");
    ASSERT_EQ(a.screen, "KivoHomeViewController");
    a = pressUntilOn("Right", "exploreButton", 6);
    a = press("Return");
    ASSERT_EQ(a.screen, "KivoWheelViewController");
    // Up and down move the ring onto the wheel; left and right then turn it.
    a = pressUntilOn("Down", "fragranceWheelImageView", 6);
    ASSERT_EQ(a.focus, "fragranceWheelImageView");
    const QString wheelRole = ", wheel, turn with left and right";
    ASSERT_TRUE(a.spoken.endsWith(wheelRole)) << a.spoken.toStdString();
    const QString first = a.spoken.mid(3).chopped(wheelRole.size());

    // Fourteen turns on: fourteen different families, each shown in the
    // strip as it is spoken, and round to the first again.
    QStringList seen{first};
    for (int i = 1; i <= 14; ++i) {
        a = press("Right");
        EXPECT_EQ(a.focus, "fragranceWheelImageView");
        const QString family = a.spoken.mid(3);
        EXPECT_TRUE(showsText(send("dump"), family)) << family.toStdString();
        if (i < 14) {
            EXPECT_FALSE(seen.contains(family)) << family.toStdString();
            seen.append(family);
        } else {
            EXPECT_EQ(family, first);
        }
    }
    const QString second = seen.value(1);
    a = press("Right");
    EXPECT_EQ(a.spoken, "en\t" + second);
    a = press("Left");
    EXPECT_EQ(a.spoken, "en\t" + first);
    a = press("Right");

    // Select opens the family the wheel shows.
    a = press("Return");
    EXPECT_EQ(a.screen, "KivoFragrancesResultsViewController");
    EXPECT_TRUE(showsText(send("dump"), second)) << second.toStdString();
    EXPECT_TRUE(send("quit")["ok"].toBool());
    ASSERT_TRUE(kivo_->waitForFinished(10000));
}

TEST_F(KeypadJourney, TheKeyboardNamesItsKeysThatShowNoLetter)
{
    start();
    press("Down");
    press("Return");
    After a = press("Return");  // home's first button: match my favourite
    ASSERT_EQ(a.screen, "KivoSearchViewController");
    a = pressUntilOn("Down", "keyboard", 4);
    a = press("Return");
    ASSERT_EQ(a.focus, "key_1");
    // Down by rows to the bottom one, then along it to its first key.
    const QStringList bottomRow{"key_amp", "key_apos", "key_hyphen", "key_period", "key_space", "key_hide"};
    for (int i = 0; i < 8 && !bottomRow.contains(a.focus); ++i) {
        a = press("Down");
    }
    ASSERT_TRUE(bottomRow.contains(a.focus)) << a.focus.toStdString();
    a = pressUntilOn("Left", "key_amp", 6);
    // The bottom row, left to right, spoken by name; space types a space.
    EXPECT_EQ(a.spoken, "en\tampersand, key");
    const struct {
        const char* view;
        const char* spoken;
    } row[] = {{"key_apos", "apostrophe, key"}, {"key_hyphen", "hyphen, key"}, {"key_period", "full stop, key"},
               {"key_space", "space, key"}, {"key_hide", "hide keyboard, key"}};
    for (const auto& key : row) {
        a = press("Right");
        EXPECT_EQ(a.focus, key.view);
        EXPECT_EQ(a.spoken, "en\t" + QString::fromUtf8(key.spoken));
    }
    a = press("Left");
    EXPECT_EQ(a.focus, "key_space");
    press("Return");
    EXPECT_EQ(kivo::test::viewNamed(send("dump"), "searchTextField")["text"].toString(), " ");
    // Up from the bottom row reaches the row above it, not the next key.
    a = press("Up");
    EXPECT_EQ(a.spoken.section(", ", 1), "key");
    EXPECT_NE(a.focus, "key_hide");
    // Up by rows to the digits, and along them to backspace at their end.
    for (int i = 0; i < 6 && !QRegularExpression("^key_[0-9]$").match(a.focus).hasMatch(); ++i) {
        a = press("Up");
    }
    a = pressUntilOn("Right", "key_backspace", 10);
    EXPECT_EQ(a.spoken, "en\tdelete, key");
    press("Return");
    EXPECT_EQ(kivo::test::viewNamed(send("dump"), "searchTextField")["text"].toString(), "");
    EXPECT_TRUE(send("quit")["ok"].toBool());
    ASSERT_TRUE(kivo_->waitForFinished(10000));
}

TEST_F(KeypadJourney, StaffEnterThePinAndUseThePanelWithTheKeypad)
{
    // The staff PIN, stored as a shop's IT would store it.
    QProcess setPin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KIVO_DATA_DIR", dir_.filePath("documents"));
    env.insert("KIVO_CONFIG_DIR", dir_.filePath("etc"));
    setPin.setProcessEnvironment(env);
    setPin.start(QStringLiteral(KIVO_PROGRAM), {"--set-staff-pin"});
    ASSERT_TRUE(setPin.waitForStarted(5000));
    setPin.write("4711\n");
    setPin.closeWriteChannel();
    ASSERT_TRUE(setPin.waitForFinished(60000));
    ASSERT_EQ(setPin.exitCode(), 0) << setPin.readAllStandardError().toStdString();

    start();
    press("Down");
    // The pad opens with the staff's long press on the footer; the rest is keys.
    ASSERT_TRUE(send("hold broughtToYouLabel 3300")["ok"].toBool());
    After a = press("Down");
    ASSERT_TRUE(kivo::test::viewNamed(send("dump"), "staffPinPad").contains("frame"));
    // The keys in reading order: 1 2 3 / 4 5 6 / 7 8 9 / Clear 0 OK.
    a = pressUntilOn("Left", "pinKey_1", 16);
    ASSERT_EQ(a.focus, "pinKey_1");
    a = pressUntilOn("Right", "pinKey_4", 3);
    // Said aloud, but the speech file must not hold the keys of the PIN.
    EXPECT_EQ(a.spoken, "en\t(private)");
    press("Return");
    a = pressUntilOn("Right", "pinKey_7", 3);
    press("Return");
    a = pressUntilOn("Left", "pinKey_1", 6);
    press("Return");
    press("Return");
    EXPECT_EQ(kivo::test::viewNamed(send("dump"), "pinDots")["text"].toString().size(), 4);
    QFile speech(dir_.filePath("documents/speech.txt"));
    ASSERT_TRUE(speech.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(speech.readAll());
    for (const char* digit : {"\t4", "\t7", "\t1"}) {
        EXPECT_FALSE(said.contains(QLatin1String(digit))) << said.toStdString();
    }
    a = pressUntilOn("Right", "pinEnter", 11);
    EXPECT_EQ(a.focus, "pinEnter");
    EXPECT_EQ(a.spoken, "en\tOK, button");
    press("Return");

    // The panel: its figures read out on request, its actions reached.
    QJsonObject dump = send("dump");
    ASSERT_TRUE(kivo::test::viewNamed(dump, "staffPanel").contains("frame"));
    a = press("F2");
    EXPECT_TRUE(a.spoken.contains("Staff panel")) << a.spoken.toStdString();
    EXPECT_TRUE(a.spoken.contains("Catalogue")) << a.spoken.toStdString();
    a = pressUntilOn("Right", "staffClose", 8);
    EXPECT_EQ(a.spoken, "en\tClose, button");
    press("Return");
    dump = send("dump");
    EXPECT_FALSE(kivo::test::viewNamed(dump, "staffPanel").contains("frame"));
    EXPECT_EQ(dump["screen"].toString(), "KivoIntroViewController");
    EXPECT_TRUE(send("quit")["ok"].toBool());
    ASSERT_TRUE(kivo_->waitForFinished(10000));
}

}  // namespace
