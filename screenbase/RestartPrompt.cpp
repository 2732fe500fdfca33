/*
 * Puts the restart alert on screen without doubling it. show() moves to the main thread, where
 * showOnMain() shows the alert, drops the request as a duplicate, or parks it until the current
 * alert closes and then tries again.
 */
#include "screenbase/RestartPrompt.h"

#include "platform/core/ExitRequest.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace kivo {

const QString RestartPrompt::kTitle = QStringLiteral("Database Updated");
const QString RestartPrompt::kMessage = QStringLiteral(
    "The database for this app has been updated and the app needs to restart to use it. Please tap 'OK' and then "
    "restart the app.");

namespace {

// Main thread only: the restart prompt waits for another alert to close.
bool gRestartPromptWaiting = false;

void showOnMain()
{
    if (gRestartPromptWaiting) {
        return;
    }
    Alert* current = Alert::current();
    if (current != nullptr && current->isShowing()) {
        if (current->title() == RestartPrompt::kTitle) {
            return;
        }
        // Set before connecting, so further calls return above instead of each connecting another
        // retry.
        gRestartPromptWaiting = true;
        QObject::connect(current, &Alert::closed, QCoreApplication::instance(), [] {
            // After the closing alert's own handler has run.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                // Cleared first, or the retry would return at once. The retry repeats the checks,
                // since another alert may have opened meanwhile.
                gRestartPromptWaiting = false;
                showOnMain();
            });
        });
        return;
    }
    auto alert = std::make_unique<Alert>(RestartPrompt::kTitle, RestartPrompt::kMessage);
    alert->addButton(QStringLiteral("OK"), [] { ExitRequest::send(ExitRequest::CatalogueReplaced); },
                     Alert::ButtonStyle::Default);
    Alert::show(std::move(alert));
}

}  // namespace

void RestartPrompt::show()
{
    runOnMain([] { showOnMain(); });
}

}  // namespace kivo
