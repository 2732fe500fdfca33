#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kivo {

// Process-wide notification centre: observers register a callback for a
// notification name; post() calls every observer of that name synchronously on
// the posting thread, in registration order.
//
// Ownership: the centre owns the callbacks; an observer owns the token that
// addObserver returns and removes itself with it (or lets ObserverToken's
// destructor do so). removeObserver waits for a callback of that observer that
// runs on another thread, so an observer may destroy itself right after it.
//
// Threads: any thread may add, remove and post; a callback runs on the
// posting thread.
class NotificationCenter {
public:
    using Callback = std::function<void(const QVariant& object)>;
    struct Entry;
    using Token = std::shared_ptr<Entry>;

    static NotificationCenter& defaultCenter();

    Token addObserver(const QString& name, Callback callback);
    void removeObserver(const Token& token);
    void post(const QString& name, const QVariant& object = {});

private:
    std::mutex mutex_;
    std::vector<Token> entries_;
};

// Removes its observer when destroyed.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(NotificationCenter::Token token) : token_(std::move(token)) {}
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ObserverToken(ObserverToken&& other) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ~ObserverToken();
    void reset();

private:
    NotificationCenter::Token token_;
};

}  // namespace kivo
