#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace kivo {

// Runs a function each time a widget is resized or shown, so that children
// placed by rule follow their parent. Owned by the watched widget.
class ResizeWatcher : public QObject {
public:
    static void watch(QWidget* widget, std::function<void()> arrange)
    {
        auto* watcher = new ResizeWatcher(widget, std::move(arrange));
        widget->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
            event->type() == QEvent::LayoutRequest) {
            arrange_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ResizeWatcher(QWidget* parent, std::function<void()> arrange) : QObject(parent), arrange_(std::move(arrange)) {}
    std::function<void()> arrange_;
};

}  // namespace kivo
