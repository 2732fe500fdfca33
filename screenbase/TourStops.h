#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace kivo {

class NavigationController;

// The stops of the kiosk's tour that the screen folders add for their
// screens. A stop starts from the home screen: it opens its screen and
// returns true, or returns false when there is nothing to show. The tour
// then saves a picture named after the stop and returns to the home screen.
//
// Ownership: owns its steps; held by the kiosk's services.
// Threads: main thread only (folders add their stops while registering their
// screens at start-up).
class TourStops {
public:
    using Step = std::function<bool(NavigationController* navigation)>;

    void add(const QString& name, Step step);
    // The stops in the order they were added.
    const QList<std::pair<QString, Step>>& all() const { return stops_; }

private:
    QList<std::pair<QString, Step>> stops_;
};

}  // namespace kivo
