#pragma once

#include "platform/ui/Animated.h"
#include "platform/ui/Window.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QVariantAnimation;
class QWidget;

namespace kivo {

class NavigationBar;
class ViewController;

// The stack of screens in the kiosk's window. The top screen's root widget
// fills the canvas below the bar (or the whole canvas while the bar is
// hidden). Pushing slides the new screen in from the right; popping slides
// it back out. The bar shows the top screen's navigation item and a back
// button titled by the screen below's back title; the back button pops.
//
// Appearance events: on a push or pop the leaving screen gets
// viewWillDisappear before the arriving one gets viewWillAppear; both get
// their "did" events when the slide ends (at once without animation).
// A new push or pop first finishes a running slide.
//
// Ownership: owns its window (and so the canvas and the bar) and every screen
// on its stack. A screen taken off the stack is deleted (deleteLater) once
// its slide has ended, so pointers to it stay valid until the event loop
// runs again.
//
// Threads: the main thread only, like every widget.
class NavigationController : public QObject {
    Q_OBJECT
public:
    explicit NavigationController(QObject* parent = nullptr);
    ~NavigationController() override;

    // Takes ownership of `root` and makes it the only screen.
    void setRootViewController(std::unique_ptr<ViewController> root);

    // Takes ownership; the screen comes on top. Pushing a screen that is on
    // a stack already does nothing.
    void pushViewController(std::unique_ptr<ViewController> screen, Animated animated);
    void pushViewController(ViewController* screen, Animated animated);

    // Take screens off the top; the root always stays. Each does nothing
    // when there is nothing to pop.
    void popViewController(Animated animated);
    void popToRootViewController(Animated animated);
    // Pops down to `screen`, which must be on this stack.
    void popToViewController(ViewController* screen, Animated animated);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    // The bar, hidden or shown for the screen on top (each screen sets it as
    // it appears).
    NavigationBar* navigationBar() const;
    bool isNavigationBarHidden() const;
    void setNavigationBarHidden(bool hidden, Animated animated = Animated::No);

    Window* window() const;
    // The 1024 x 768 canvas that everything is drawn on.
    QWidget* canvas() const;
    // The area below the bar that screens fill, in canvas points.
    QRect contentRect() const;

    // Ends a running slide at once, with all of its events.
    void finishAnimations();
    bool isAnimating() const;

    // Animated::No turns this stack's slides off (the tour, tests): every
    // push and pop then runs as if not animated. Animated::Yes by default.
    void setAnimations(Animated animations) { animations_ = animations; }
    Animated animations() const { return animations_; }
    // The length of a slide.
    static constexpr int kSlideMilliseconds = 300;

signals:
    // The stack changed (after a push or a pop has started).
    void stackChanged();
    // A slide or an immediate change has finished; the top screen has had its
    // viewDidAppear.
    void transitionFinished();

private:
    friend class ViewController;
    enum class Direction { Push, Pop };

    // A screen on the stack is being deleted by someone else.
    void forget(ViewController* screen);

    void transition(ViewController* from, ViewController* to, Direction direction,
                    Animated animated, const QList<ViewController*>& removed);
    void completeTransition();
    void adopt(ViewController* screen);
    void retire(ViewController* screen);
    void updateBar();
    void layoutContent();

    std::unique_ptr<Window> window_;
    QWidget* content_ = nullptr;
    NavigationBar* bar_ = nullptr;
    QList<ViewController*> stack_;
    bool barHidden_ = false;
    Animated animations_ = Animated::Yes;

    struct Running {
        QPointer<ViewController> from;
        QPointer<ViewController> to;
        Direction direction = Direction::Push;
        Animated animated = Animated::No;
        QList<ViewController*> removed;
    };
    std::unique_ptr<Running> running_;
    QVariantAnimation* animation_ = nullptr;
    QMetaObject::Connection slideConnection_;
};

}  // namespace kivo
