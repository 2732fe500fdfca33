// The fixture of the keypad journeys: the kiosk program under the remote
// driver with its speech written to a file, pressed key by key (no taps),
// with where the focus ring is and what was said read after every key.
#pragma once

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

namespace kivo::test {

class KeypadJourney : public ::testing::Test {
protected:
    static constexpr int kRing = 6;  // the focus ring's width round the element

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("etc")));
        writeConfig({});
    }

    // The shop's overlay: speech to a file, a long timeout, and `entries`
    // (property-list keys and values) beside them.
    void writeConfig(const QString& entries)
    {
        QFile config(dir_.filePath("etc/perfume-config.plist"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>speech_output</key><string>speech.txt</string>
<key>home_page_timeout</key><real>600</real>)" +
                     entries.toUtf8() + "</dict></plist>\n");
    }

    void start()
    {
        kivo_ = std::make_unique<QProcess>();
        startKiosk(kivo_.get(), QStringLiteral(KIVO_PROGRAM), dir_.path(), {"--drive"});
        ASSERT_TRUE(kivo_->waitForStarted(5000));
    }

    void quit()
    {
        EXPECT_TRUE(send("quit")["ok"].toBool());
        ASSERT_TRUE(kivo_->waitForFinished(10000));
        EXPECT_EQ(kivo_->exitCode(), 0);
    }

    QJsonObject send(const QString& command) { return sendCommand(kivo_.get(), command); }

    QStringList spokenLines() const
    {
        QFile file(dir_.filePath("documents/speech.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString lastSpoken() const
    {
        const QStringList lines = spokenLines();
        return lines.isEmpty() ? QString() : lines.last();
    }

    static QRect frameOf(const QJsonObject& view)
    {
        const QJsonArray f = view["frame"].toArray();
        return QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
    }

    // The named view the ring is drawn round.
    static QString focusOf(const QJsonObject& dump)
    {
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
        QJsonObject dump;
    };
    After press(const QString& key)
    {
        EXPECT_TRUE(send("key " + key)["ok"].toBool()) << key.toStdString();
        EXPECT_TRUE(send("wait 50")["ok"].toBool());
        return look();
    }
    // Where the ring is now, with no key pressed.
    After look()
    {
        const QJsonObject dump = send("dump");
        return {dump["screen"].toString(), focusOf(dump), lastSpoken(), dump};
    }
    // Presses `key` until the ring is on `view`, at most `limit` times.
    After pressUntilOn(const QString& key, const QString& view, int limit)
    {
        After after;
        for (int i = 0; i < limit && after.focus != view; ++i) {
            after = press(key);
        }
        return after;
    }
    static bool showsText(const QJsonObject& dump, const QString& text)
    {
        for (const QJsonValue view : dump["views"].toArray()) {
            if (view["text"].toString() == text) {
                return true;
            }
        }
        return false;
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

    // From inside the search screen's keyboard: out of it, up to the
    // results, into them, and the first row (spoken with `itemRole` at its
    // end) opened. Returns the fragrance's name as the row was spoken; the
    // keys' last answer is in `after`.
    QString openFirstResult(const QString& language, const QString& itemRole, After& after)
    {
        after = press("Escape");
        EXPECT_EQ(after.focus, "keyboard");
        after = press("Up");
        EXPECT_EQ(after.focus, "resultsTableView");
        after = press("Return");
        EXPECT_TRUE(after.spoken.endsWith(itemRole)) << after.spoken.toStdString();
        const QString fragrance = after.spoken.mid(language.size() + 1).section(QStringLiteral(", "), 0, 0);
        EXPECT_FALSE(fragrance.isEmpty());
        after = press("Return");
        EXPECT_EQ(after.screen, "KivoFragranceDetailsViewController");
        return fragrance;
    }

    // The key that types `c` on the on-screen keyboard.
    static QString keyFor(QChar c)
    {
        switch (c.unicode()) {
        case '@':
            return QStringLiteral("key_at");
        case '.':
            return QStringLiteral("key_period");
        case '-':
            return QStringLiteral("key_hyphen");
        case '_':
            return QStringLiteral("key_lowbar");
        default:
            return QStringLiteral("key_") + c.toLower();
        }
    }

    // Types `text` inside the entered keyboard as a keypad user does: for
    // each character the arrows move the ring, row by row and then along the
    // row, to its key, and select types it; each key reached is spoken with
    // `keyRole` at the end, and said again without it when typed. False at a
    // key that the ring does not reach.
    bool typeByKeypad(const QString& text, const QString& keyRole)
    {
        After at = look();
        QString echo;
        for (const QChar c : text) {
            const QString target = keyFor(c);
            const QRect goal = frameOf(viewNamed(at.dump, target));
            for (int i = 0; i < 24 && at.focus != target; ++i) {
                const QRect here = frameOf(viewNamed(at.dump, at.focus));
                if (goal.isEmpty() || here.isEmpty()) {
                    break;
                }
                const char* arrow = goal.center().y() < here.top()      ? "Up"
                                    : goal.center().y() > here.bottom() ? "Down"
                                    : goal.center().x() < here.left()   ? "Left"
                                                                        : "Right";
                at = press(QString::fromLatin1(arrow));
                EXPECT_TRUE(at.spoken.endsWith(", " + keyRole)) << at.spoken.toStdString();
            }
            if (at.focus != target) {
                ADD_FAILURE() << "the ring did not reach " << target.toStdString();
                return false;
            }
            // The key as reached; a key typed twice in a row is not reached again.
            if (at.spoken.endsWith(", " + keyRole)) {
                echo = at.spoken.chopped(keyRole.size() + 2);
            }
            at = press("Return");
            EXPECT_EQ(at.spoken, echo);
        }
        return true;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> kivo_;
};

}  // namespace kivo::test
