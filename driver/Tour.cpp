/*
 * Drives a launched kiosk by clicking its own buttons, and records how each screen looks and which
 * texts are hard to read. run() takes the intro and home pictures first, then loops over the
 * languages, going back to the intro to tap each new one. Inside that loop shoot() saves pictures
 * for the first language alone, while check() calls the hook and gathers measured problems for
 * every language reached. Problems end up in one error string, returned beside the paths written.
 */
#include "driver/Tour.h"

#include "driver/ClippedText.h"
#include "driver/TextContrast.h"
#include "shell/KioskApplication.h"
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "screenbase/KioskServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

namespace kivo {

namespace {

// Brings the screen to rest before it is read or driven further. Animations are finished twice:
// once for those already running, once for those that the 60 ms of event handling started, which a
// picture could otherwise catch half way.
void settle(NavigationController* navigation)
{
    navigation->finishAnimations();
    QElapsedTimer clock;
    clock.start();
    // Let layouts, style sheets and queued work run.
    while (clock.elapsed() < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    navigation->finishAnimations();
}

}  // namespace

Tour::ScreenHook Tour::waitForOutsideLook()
{
    return [](const QString& language, const QString& screen) {
        // Shared by every call of the hook: after end of input or a read error no answer can come,
        // so later screens print their line and go on without waiting.
        static bool inputEnded = false;
        const QByteArray line =
            QJsonDocument(QJsonObject{{QStringLiteral("language"), language}, {QStringLiteral("screen"), screen}})
                .toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fputc('\n', stdout);
        // Standard output to a pipe is buffered in blocks; unflushed, the client would wait for
        // this line while the kiosk waits for the client.
        std::fflush(stdout);
        if (inputEnded) {
            return;
        }
        QEventLoop loop;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &loop, [&loop] {
            char c = 0;
            // One unbuffered byte at a time, so bytes after the newline stay in the descriptor for
            // the next screen's wait. The answer "ok" with its newline takes three activations,
            // and the third ends the loop.
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got <= 0) {
                inputEnded = true;
                loop.quit();
            } else if (c == '\n') {
                loop.quit();
            }
        });
        loop.exec();
    };
}

// Expects the intro at the root of the navigation stack and an empty `error`, because shoot()
// keeps only the first failure. A picture that cannot be saved does not stop the tour; a missing
// folder or home screen does.
QStringList Tour::run(KioskApplication& kiosk, const QString& folder, QString& error, const ScreenHook& atEachScreen)
{
    QStringList written;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create %1").arg(folder);
        return {};
    }
    NavigationController* navigation = kiosk.navigationController();
    const QString startLanguage = LanguageUtil::userLanguage();
    int index = 0;
    auto shoot = [&](const QString& name) {
        settle(navigation);
        // The number counts attempts, not saved files, so a failed save leaves a gap. The first
        // two names are 01-intro.png and 02-intro-app-details.png.
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(++index, 2, 10, QLatin1Char('0')).arg(name));
        // The strongest compression: the pictures are kept in the repository.
        if (navigation->canvas()->grab().save(path, "PNG", 0)) {
            written << path;
        } else if (error.isEmpty()) {
            error = QStringLiteral("cannot write %1").arg(path);
        }
    };
    // Measures every text of the screen on show; what does not fit is added
    // to `clipped`, what is too faint against its ground to `faint`, named
    // by language and screen.
    QStringList faint;
    auto check = [&](const QString& language, const QString& screen, QStringList& clipped) {
        settle(navigation);
        if (atEachScreen) {
            atEachScreen(language, screen);
        }
        for (const QString& problem : clippedTexts(navigation->canvas())) {
            clipped << QStringLiteral("%1 %2: %3").arg(language, screen, problem);
        }
        for (const QString& problem : lowContrastTexts(navigation->canvas())) {
            faint << QStringLiteral("%1 %2: %3").arg(language, screen, problem);
        }
    };
    auto intro = [&]() { return qobject_cast<KivoIntroViewController*>(navigation->viewControllers().value(0)); };
    auto tapLanguage = [&](int tag) {
        if (KivoIntroViewController* screen = intro()) {
            // An unknown code arrives as tag -1, and no button is called language_-1, so it ends
            // in false like a language the configuration leaves out; French looks for
            // language_102.
            if (auto* button = screen->view()->findChild<QPushButton*>(QStringLiteral("language_%1").arg(tag))) {
                button->click();
                return true;
            }
        }
        return false;
    };

    QStringList clipped;
    settle(navigation);
    shoot(QStringLiteral("intro"));
    check(startLanguage, QStringLiteral("intro"), clipped);
    if (KivoIntroViewController* screen = intro()) {
        screen->showAppDetails();
        shoot(QStringLiteral("intro-app-details"));
        if (Alert* alert = Alert::current()) {
            alert->tapButton(0);
        }
    }
    // When this tap succeeds the kiosk stays in French, so the home screen opened next is the one
    // saved as home-fr, before homeIn() switches away.
    const bool french = tapLanguage(KivoIntroViewController::tagForLanguage(QStringLiteral("fr")));
    if (french) {
        shoot(QStringLiteral("intro-fr"));
    }

    if (KivoIntroViewController* screen = intro()) {
        screen->goButton()->click();
    }
    settle(navigation);
    auto* home = qobject_cast<KivoHomeViewController*>(navigation->topViewController());
    if (home == nullptr) {
        error = QStringLiteral("the start button did not open the home screen");
        return written;
    }
    // The home screen after choosing a language on the intro (its texts
    // measured on the way); null when the language or the screen is missing.
    const auto homeIn = [&](const QString& language) -> KivoHomeViewController* {
        // The language buttons are on the intro, and the home screen reads its texts as it loads,
        // so a switch means going back and opening home again. Callers must replace their old home
        // pointer with the result.
        navigation->popToRootViewController(Animated::No);
        settle(navigation);
        if (!tapLanguage(KivoIntroViewController::tagForLanguage(language))) {
            return nullptr;
        }
        check(language, QStringLiteral("intro"), clipped);
        intro()->goButton()->click();
        settle(navigation);
        return qobject_cast<KivoHomeViewController*>(navigation->topViewController());
    };
    // tagForLanguage gives -1 for a language without a flag: a start language of "es" is toured as
    // "en".
    const QString shownLanguage = KivoIntroViewController::tagForLanguage(startLanguage) > 0
                                      ? startLanguage
                                      : QStringLiteral("en");
    if (french) {
        shoot(QStringLiteral("home-fr"));
        home = homeIn(shownLanguage);
        if (home == nullptr) {
            error = QStringLiteral("the start button did not open the home screen");
            return written;
        }
    }
    // Every screen in each language the kiosk speaks: pictures in the start
    // language, and in every language each text measured against its view.
    QStringList languages{shownLanguage};
    // The shown language stays first because its home screen is already open; with "nl" the order
    // is nl, en, fr, de.
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"), QStringLiteral("de")}) {
        if (!languages.contains(code)) {
            languages << code;
        }
    }
    for (const QString& language : languages) {
        const bool pictures = language == shownLanguage;
        if (!pictures) {
            home = homeIn(language);
            if (home == nullptr) {
                continue;
            }
        }
        const auto stop = [&](const QString& name) {
            if (pictures) {
                shoot(name);
            }
            check(language, name, clipped);
        };
        stop(QStringLiteral("home"));

        // Each way in from the home screen, where its screen exists.
        const struct {
            const char* name;
            QPushButton* button;
        } ways[] = {
            {"search-fragrance", home->matchButton()}, {"wheel", home->exploreButton()},
            {"search-scent", home->scentButton()},     {"style", home->styleButton()},
            {"search-brand", home->brandButton()},
        };
        for (const auto& way : ways) {
            way.button->click();
            settle(navigation);
            if (navigation->topViewController() != home) {
                stop(QString::fromLatin1(way.name));
                navigation->popToViewController(home, Animated::No);
                settle(navigation);
            }
        }
        for (const auto& [name, step] : kiosk.services().tourStops().all()) {
            if (step(navigation)) {
                stop(name);
            }
            // Popped even when the step returned false, since it may have moved before giving up.
            // Alerts are closed separately, as many as are up, so that the next stop starts from a
            // bare home screen.
            navigation->popToViewController(home, Animated::No);
            while (Alert* alert = Alert::current()) {
                alert->dismiss();
            }
            settle(navigation);
        }
    }
    if (!clipped.isEmpty() && error.isEmpty()) {
        error = QStringLiteral("%1 texts do not fit their views:\n%2").arg(clipped.size()).arg(clipped.join(u'\n'));
    }
    if (!faint.isEmpty()) {
        const QString line = QStringLiteral("%1 texts are too faint against their ground:\n%2")
                                 .arg(faint.size())
                                 .arg(faint.join(u'\n'));
        // Appended rather than replacing, so an earlier message keeps its place above this one.
        error = error.isEmpty() ? line : error + u'\n' + line;
    }
    return written;
}

}  // namespace kivo
