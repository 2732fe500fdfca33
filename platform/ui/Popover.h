#pragma once

#include "platform/ui/Animated.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace kivo {

// A panel that shows a content widget next to an anchor view, over the rest
// of the canvas: below the anchor where it fits, else above it, kept inside
// the canvas, with a small arrow pointing at the anchor. A tap anywhere
// outside the panel closes it and emits dismissedByOutsideTap(); closing it
// by dismiss() emits only dismissed(). While it shows, the screen below
// takes no touches.
//
// Views: the layer that catches outside taps is "popoverOverlay", the panel
// "popoverView".
//
// Ownership: the creator owns the popover; the popover owns its content
// widget (and deletes it with itself). While showing, the layer is a child
// of the anchor's canvas and is deleted when the popover closes.
//
// Threads: the main thread only, like every widget.
class Popover : public QObject {
    Q_OBJECT
public:
    explicit Popover(QWidget* content, QObject* parent = nullptr);
    ~Popover() override;

    QWidget* contentWidget() const;

    // The content's size (its size hint unless set).
    QSize contentSize() const;
    void setContentSize(const QSize& size);

    // Views that keep taking touches while the popover shows (the bar button
    // it stands by, so a second tap on it reaches its action instead of
    // closing the popover as an outside tap). Read when the popover is shown.
    void setPassthroughViews(const QList<QWidget*>& views);

    void presentFromView(QWidget* anchor, Animated animated = Animated::Yes);
    void dismiss(Animated animated = Animated::Yes);
    bool isShowing() const;

    // The panel while it shows; null otherwise.
    QWidget* panel() const;

signals:
    void dismissedByOutsideTap();
    void dismissed();

private:
    void close();
    static QWidget* canvasOf(QWidget* anchor);

    QPointer<QWidget> content_;
    QPointer<QWidget> overlay_;
    QPointer<QWidget> panel_;
    QList<QPointer<QWidget>> passthrough_;
    QSize contentSize_;
};

}  // namespace kivo
