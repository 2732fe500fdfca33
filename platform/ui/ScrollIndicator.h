#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace kivo {

// The thin bar that shows, while a view scrolls, where it stands in its
// content along the scroll direction; it fades shortly after the scrolling
// stops, and does not show when the content fits the view.
//
// Ownership: the bar is a child of the viewport it is made for; the
// indicator is owned by its view.
// Threads: the main thread only, like every widget.
class ScrollIndicator : public QObject {
    Q_OBJECT
public:
    enum class Axis { Vertical, Horizontal };

    explicit ScrollIndicator(QWidget* viewport, QObject* parent = nullptr);

    // Shows the bar for a view of `viewExtent` points over `contentExtent`
    // points of content scrolled `offset` points along `axis`, and starts the
    // time after which it fades.
    void show(Axis axis, qreal viewExtent, qreal contentExtent, qreal offset);

private:
    QWidget* viewport_;
    QWidget* bar_;
    QTimer* fade_;
};

}  // namespace kivo
