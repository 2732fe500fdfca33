#pragma once

#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>

namespace kivo {

// A vertically scrolling area for a page longer than the screen. Its content
// view is as wide as the area and exactly as high as what is laid out in it:
// after every layout pass of the content (its ConstraintLayout, say) the
// height becomes the lowest bottom edge among the content's visible children
// plus the bottom inset, so the rules alone decide how far the page scrolls.
// A finger drag anywhere on the page scrolls it, also one that starts on a
// button, which then lets go without a click.
//
// Ownership: owns its content view; the caller owns what it puts inside.
// Threads: main thread only.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    QWidget* contentView() const { return content_; }

    qreal contentBottomInset() const { return bottomInset_; }
    void setContentBottomInset(qreal inset);

    // The content height that the laid-out children ask for.
    int fittingContentHeight() const;
    // Sets the content's size from the area's width and the fitting height.
    void fitContent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kDragStartDistance = 8;

    void queueFit();
    bool handleDrag(QWidget* receiver, QMouseEvent* event);

    QPointer<QWidget> content_;
    qreal bottomInset_ = 0;
    bool fitting_ = false;
    bool fitQueued_ = false;
    QPointer<QWidget> pressed_;
    QPoint pressPoint_;
    int pressValue_ = 0;
    bool dragging_ = false;
};

}  // namespace kivo
