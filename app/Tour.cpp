/*
 * Walks a running kiosk through its screens by clicking its own buttons and saves a numbered
 * picture at each stop. The walk goes from the intro to the home screen, first in French if that
 * button exists and then in the starting language, and on to the screens reached from home and the
 * stops of TourStops. A picture that cannot be written does not end the walk, so a filled list can
 * come with an error.
 */
#include "app/Tour.h"

#include "app/KioskApplication.h"
#include "app/KivoHomeViewController.h"
#include "app/KivoIntroViewController.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "screenbase/TourStops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

namespace kivo {

namespace {

void settle(NavigationController* navigation)
{
    // Ends running transitions first, so the 60 ms go to the new screen's layout; the call at the
    // end finishes animations started meanwhile.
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

QStringList Tour::run(KioskApplication& kiosk, const QString& folder, QString& error)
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
        // Two digits with a leading zero keep the files in walking order when sorted by name:
        // "01-intro.png", then "02-intro-app-details.png". The number goes up even if the save
        // fails.
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(++index, 2, 10, QLatin1Char('0')).arg(name));
        // The strongest compression: the pictures are kept in the repository.
        if (navigation->canvas()->grab().save(path, "PNG", 0)) {
            // Only the first write error is kept; later ones do not replace it.
            written << path;
        } else if (error.isEmpty()) {
            error = QStringLiteral("cannot write %1").arg(path);
        }
    };
    // Looked up anew on each use, and null when the bottom screen is not the intro.
    auto intro = [&]() { return qobject_cast<KivoIntroViewController*>(navigation->viewControllers().value(0)); };
    auto tapLanguage = [&](int tag) {
        if (KivoIntroViewController* screen = intro()) {
            if (auto* button = screen->view()->findChild<QPushButton*>(QStringLiteral("language_%1").arg(tag))) {
                button->click();
                return true;
            }
        }
        return false;
    };

    settle(navigation);
    shoot(QStringLiteral("intro"));
    if (KivoIntroViewController* screen = intro()) {
        screen->showAppDetails();
        shoot(QStringLiteral("intro-app-details"));
        if (Alert* alert = Alert::current()) {
            alert->tapButton(0);
        }
    }
    // False when there is no French button; the French pictures and the way back to the intro are
    // then skipped.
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
    if (french) {
        shoot(QStringLiteral("home-fr"));
        navigation->popToRootViewController(Animated::No);
        settle(navigation);
        // Goes back to the language the kiosk started in, or to English when that language has no
        // tag above zero.
        tapLanguage(KivoIntroViewController::tagForLanguage(startLanguage) > 0
                        ? KivoIntroViewController::tagForLanguage(startLanguage)
                        : KivoIntroViewController::tagForLanguage(QStringLiteral("en")));
        intro()->goButton()->click();
        settle(navigation);
        // Popping to the root took the first home screen off the stack, so the old pointer must
        // not be used again. The table of buttons below relies on this new one.
        home = qobject_cast<KivoHomeViewController*>(navigation->topViewController());
        if (home == nullptr) {
            error = QStringLiteral("the start button did not open the home screen");
            return written;
        }
    }
    shoot(QStringLiteral("home"));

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
        // A button that opens no screen leaves home on top and gets no picture.
        if (navigation->topViewController() != home) {
            shoot(QString::fromLatin1(way.name));
            navigation->popToViewController(home, Animated::No);
            settle(navigation);
        }
    }
    for (const auto& [name, step] : TourStops::all()) {
        if (step(navigation)) {
            shoot(name);
        }
        // Runs even when the step returned false, since it may have opened something before giving
        // up. Alerts are closed in a loop because another may be current after the first is
        // dismissed.
        navigation->popToViewController(home, Animated::No);
        while (Alert* alert = Alert::current()) {
            alert->dismiss();
        }
        settle(navigation);
    }
    return written;
}

}  // namespace kivo
