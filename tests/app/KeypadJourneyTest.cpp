// A customer's whole visit with the keypad alone, through the remote
// driver's keys (no taps): intro, language, home, search, a fragrance, its
// details, the share panel and back home, in two languages. Every step
// checks where the focus ring is and what was spoken (the speech file).
#include "tests/support/DriverClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRing = 6;  // the focus ring's width round the element

class KeypadJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("etc")));
        QFile config(dir_.filePath("etc/perfume-config.plist"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>speech_output</key><string>speech.txt</string>
<key>home_page_timeout</key><real>600</real></dict></plist>
)");
    }

    void start()
    {
        kivo_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KIVO_DATA_DIR", dir_.filePath("documents"));
        env.insert("KIVO_CONFIG_DIR", dir_.filePath("etc"));
        kivo_->setProcessEnvironment(env);
        kivo_->start(QStringLiteral(KIVO_PROGRAM), {"--drive"});
        ASSERT_TRUE(kivo_->waitForStarted(5000));
    }

    QJsonObject send(const QString& command) { return kivo::test::sendCommand(kivo_.get(), command); }

    QString lastSpoken() const
    {
        QFile file(dir_.filePath("documents/speech.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    // The named view the ring is drawn round.
    static QString focusOf(const QJsonObject& dump)
    {
        const auto frameOf = [](const QJsonObject& view) {
            const QJsonArray f = view["frame"].toArray();
            return QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        };
        QRect ring;
        for (const QJsonValue view : dump["views"].toArray()) {
            if (view["name"].toString() == "focusRing") {
                ring = frameOf(view.toObject());
            }
        }
        QString found;
        for (const QJsonValue view : dump["views"].toArray()) {
            const QString name = view["name"].toString();
            const QRect around = frameOf(view.toObject()).adjusted(-kRing, -kRing, kRing, kRing) &
                                 QRect(0, 0, 1024, 768);
            // The first match is the outer view (a list before its viewport).
            if (!ring.isEmpty() && !name.isEmpty() && name != "focusRing" && around == ring && found.isEmpty()) {
                found = name;
            }
        }
        return found;
    }

    // One key; then the screen, the focus and the last spoken line.
    struct After {
        QString screen;
        QString focus;
        QString spoken;
    };
    After press(const QString& key)
    {
        EXPECT_TRUE(send("key " + key)["ok"].toBool()) << key.toStdString();
        EXPECT_TRUE(send("wait 50")["ok"].toBool());
        const QJsonObject dump = send("dump");
        return {dump["screen"].toString(), focusOf(dump), lastSpoken()};
    }
    // Presses `key` until `spoken` is said, at most `limit` times.
    After pressUntil(const QString& key, const QString& spoken, int limit)
    {
        After after;
        for (int i = 0; i < limit; ++i) {
            after = press(key);
            if (after.spoken == spoken) {
                break;
            }
        }
        return after;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> kivo_;
};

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
        a = press("Escape");
        EXPECT_EQ(a.focus, "keyboard");
        a = press("Up");
        EXPECT_EQ(a.focus, "resultsTableView");
        a = press("Return");
        EXPECT_TRUE(a.spoken.endsWith(QString::fromUtf8(w.item))) << a.spoken.toStdString();
        const QString fragrance = a.spoken.mid(lang.size()).section(QStringLiteral(", "), 0, 0);
        EXPECT_FALSE(fragrance.isEmpty());
        a = press("Return");
        EXPECT_EQ(a.screen, "KivoFragranceDetailsViewController");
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

}  // namespace
