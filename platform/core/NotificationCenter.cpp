/*
 * Keeps registered callbacks in one list and calls those whose name matches a posted notification.
 * Two locks share the work: the centre's mutex guards the list, and each entry's own mutex covers
 * its callback while it runs. ObserverToken ties a registration in the default centre to its
 * owner's lifetime.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace kivo {

struct NotificationCenter::Entry {
    QString name;
    Callback callback;
    // Held while the callback runs; removal takes it to wait for a running call.
    std::recursive_mutex running;
    // Cleared on removal. post() works on a copied list that can still hold a removed entry, so it
    // checks this under the entry's lock before calling.
    bool active = true;
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Callback callback)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->callback = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return entry;
}

void NotificationCenter::removeObserver(const Token& token)
{
    if (!token) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove(entries_.begin(), entries_.end(), token), entries_.end());
    }
    // Taken only after mutex_ is released: a running callback may need mutex_ itself, and waiting
    // for it while holding that lock could deadlock. As the lock is recursive, a callback can
    // remove its own observer.
    std::lock_guard running(token->running);
    token->active = false;
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    // Observers are called without the centre's lock, so that they may add or
    // remove observers and post further notifications themselves.
    std::vector<Token> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry->name == name) {
                targets.push_back(entry);
            }
        }
    }
    for (const auto& entry : targets) {
        std::lock_guard running(entry->running);
        if (entry->active) {
            entry->callback(object);
        }
    }
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // Moving over the old token alone would leave its observer registered, so it is removed
        // first.
        reset();
        token_ = std::move(other.token_);
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    if (token_) {
        NotificationCenter::defaultCenter().removeObserver(token_);
        token_.reset();
    }
}

}  // namespace kivo
