/*
 * Counts running transfers under a mutex on whichever thread reports them, then hands deliver() to
 * the main thread, which compares the current count with the visibility announced last and emits
 * only on a difference.
 */
#include "platform/core/NetworkActivity.h"

#include "platform/core/MainThread.h"

#include <QCoreApplication>

#include <algorithm>

namespace kivo {

NetworkActivity::NetworkActivity()
{
    // It may first be asked for on a transfer's thread; it belongs to the
    // main thread, where it emits.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        moveToThread(application->thread());
    }
}

NetworkActivity& NetworkActivity::indicator()
{
    static NetworkActivity object;
    return object;
}

void NetworkActivity::change(int delta)
{
    NetworkActivity& self = indicator();
    {
        std::lock_guard lock(self.mutex_);
        // Stopping at zero means an end without a matching start leaves 0 rather than -1, so the
        // next start still raises the count to 1.
        self.running_ = std::max(0, self.running_ + delta);
    }
    runOnMain([&self] { self.deliver(); });
}

void NetworkActivity::deliver()
{
    bool visible = false;
    {
        std::lock_guard lock(mutex_);
        visible = running_ > 0;
        if (visible == shown_) {
            return;
        }
        // Recorded under the lock but emitted after it, because a directly connected slot that
        // calls runningTransfers() would otherwise lock the same non-recursive mutex again.
        shown_ = visible;
    }
    emit visibilityChanged(visible);
}

void NetworkActivity::transferStarted()
{
    change(1);
}

void NetworkActivity::transferEnded()
{
    change(-1);
}

int NetworkActivity::runningTransfers()
{
    NetworkActivity& self = indicator();
    std::lock_guard lock(self.mutex_);
    return self.running_;
}

bool NetworkActivity::isVisible()
{
    return runningTransfers() > 0;
}

}  // namespace kivo
