/*
 * Keeps the screens in a list whose last entry is the one on show, and turns each change of that
 * list into appearance events, view movements and a new state of the bar. A push or pop finishes
 * any change still under way, edits stack_ and calls transition(), which records the change in
 * running_, sends the "will" events and then either starts the slide or goes straight to
 * completeTransition(). That clears running_, sends the "did" events and retires the removed
 * screens. So stack_ already holds the new order while a slide runs, and running_ tells that a
 * change is unfinished.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Logging.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace kivo {
namespace {

// How far the screen underneath moves while the other one slides over it.
constexpr double kParallax = 0.3;

}  // namespace

// content_ and bar_ are plain pointers because the canvas is their parent and deletes them. Screen
// views go into content_, so that a slide moves them below the bar only.
NavigationController::NavigationController(QObject* parent)
    : QObject(parent), window_(std::make_unique<Window>())
{
    QWidget* canvas = window_->canvas();
    content_ = new QWidget(canvas);
    content_->setObjectName(QStringLiteral("contentView"));
    bar_ = new NavigationBar(canvas);
    connect(bar_, &NavigationBar::backTapped, this, [this] { popViewController(Animated::Yes); });
    layoutContent();
}

NavigationController::~NavigationController()
{
    if (animation_) {
        animation_->stop();
    }
    running_.reset();
    // Screens go before the window, so that each deletes its own root widget.
    const QList<ViewController*> screens = stack_;
    // The list is emptied and each screen loses its link to the controller before it is deleted,
    // so nothing that runs during the deletion finds a half-destroyed screen on the stack.
    stack_.clear();
    for (ViewController* screen : screens) {
        screen->navigationController_ = nullptr;
        delete screen;
    }
}

void NavigationController::setRootViewController(std::unique_ptr<ViewController> root)
{
    if (!root) {
        return;
    }
    finishAnimations();
    if (!stack_.isEmpty()) {
        ViewController* from = stack_.last();
        // All old screens go into the removed list, the top one included, but only the top one
        // gets disappearance events. The stack is cleared before adopt(), so the new root is its
        // only entry.
        QList<ViewController*> removed = stack_;
        stack_.clear();
        ViewController* screen = root.release();
        adopt(screen);
        transition(from, screen, Direction::Push, Animated::No, removed);
        return;
    }
    ViewController* screen = root.release();
    adopt(screen);
    transition(nullptr, screen, Direction::Push, Animated::No, {});
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> screen,
                                              Animated animated)
{
    pushViewController(screen.release(), animated);
}

void NavigationController::pushViewController(ViewController* screen, Animated animated)
{
    if (!screen) {
        return;
    }
    // The link is cleared only in retire(), so this also refuses a screen on another controller's
    // stack and one that is still sliding out after a pop.
    if (screen->navigationController_ || stack_.contains(screen)) {
        qCWarning(lcUi, "The screen %s is on a navigation stack already",
                  screen->metaObject()->className());
        return;
    }
    finishAnimations();
    ViewController* from = stack_.isEmpty() ? nullptr : stack_.last();
    adopt(screen);
    transition(from, screen, Direction::Push, animated, {});
}

void NavigationController::popViewController(Animated animated)
{
    // Comes before the size check because the events of the change being finished may themselves
    // push or pop.
    finishAnimations();
    if (stack_.size() < 2) {
        return;
    }
    ViewController* from = stack_.takeLast();
    transition(from, stack_.last(), Direction::Pop, animated, {from});
}

void NavigationController::popToRootViewController(Animated animated)
{
    if (!stack_.isEmpty()) {
        popToViewController(stack_.first(), animated);
    }
}

void NavigationController::popToViewController(ViewController* screen, Animated animated)
{
    finishAnimations();
    const qsizetype index = stack_.indexOf(screen);
    if (index < 0 || index == stack_.size() - 1) {
        return;
    }
    ViewController* from = stack_.last();
    // With A, B, C, D on the stack and B as the target, index is 1: C and D are removed, the stack
    // shrinks to two, and D slides out over B while C is just hidden.
    QList<ViewController*> removed = stack_.mid(index + 1);
    stack_.resize(index + 1);
    transition(from, screen, Direction::Pop, animated, removed);
}

QList<ViewController*> NavigationController::viewControllers() const
{
    return stack_;
}

ViewController* NavigationController::topViewController() const
{
    return stack_.isEmpty() ? nullptr : stack_.last();
}

NavigationBar* NavigationController::navigationBar() const
{
    return bar_;
}

bool NavigationController::isNavigationBarHidden() const
{
    return barHidden_;
}

void NavigationController::setNavigationBarHidden(bool hidden, Animated)
{
    if (hidden == barHidden_) {
        return;
    }
    barHidden_ = hidden;
    layoutContent();
}

Window* NavigationController::window() const
{
    return window_.get();
}

QWidget* NavigationController::canvas() const
{
    return window_->canvas();
}

QRect NavigationController::contentRect() const
{
    // With the bar shown the area is 1024 x 704 starting at y = 64; with it hidden it is the whole
    // 1024 x 768.
    const int top = barHidden_ ? 0 : NavigationBar::kHeight;
    return QRect(0, top, Window::kCanvasWidth, Window::kCanvasHeight - top);
}

void NavigationController::finishAnimations()
{
    // Tests running_ and not isAnimating(), so that a change still sending its "will" events,
    // before any animation has started, is finished as well.
    if (running_) {
        completeTransition();
    }
}

bool NavigationController::isAnimating() const
{
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void NavigationController::forget(ViewController* screen)
{
    // Has to be read before the screen leaves stack_, since afterwards another screen is on top.
    const bool wasTop = topViewController() == screen;
    if (running_) {
        // This list holds plain pointers, and completeTransition() would otherwise retire a screen
        // that no longer exists.
        running_->removed.removeAll(screen);
    }
    // A screen that was already popped is no longer in stack_; the bar and the screen on top then
    // need no change.
    if (!stack_.removeAll(screen)) {
        return;
    }
    qCWarning(lcUi, "The screen %s was deleted while on the navigation stack", screen->metaObject()->className());
    if (wasTop && !stack_.isEmpty()) {
        ViewController* top = stack_.last();
        if (top->isViewLoaded()) {
            top->view()->show();
        }
        updateBar();
        top->visible_ = true;
    } else {
        updateBar();
    }
}

void NavigationController::adopt(ViewController* screen)
{
    screen->setParent(this);
    screen->navigationController_ = this;
    stack_.append(screen);
    connect(screen->navigationItem(), &NavigationItem::changed, this, &NavigationController::updateBar);
    connect(screen, &ViewController::titleChanged, this, &NavigationController::updateBar);
    QWidget* view = screen->view();
    if (view && view->parentWidget() != content_) {
        // An explicit hide keeps Qt from showing the view together with its new parent;
        // transition() shows it when its turn comes.
        view->hide();
        view->setParent(content_);
    }
}

void NavigationController::retire(ViewController* screen)
{
    // The screen lives on until the event loop deletes it, and a late change of its title must no
    // longer reach the bar.
    disconnect(screen->navigationItem(), nullptr, this, nullptr);
    disconnect(screen, nullptr, this, nullptr);
    screen->navigationController_ = nullptr;
    screen->visible_ = false;
    if (screen->isViewLoaded()) {
        screen->view()->hide();
    }
    // Not deleted directly, because the pop may have been called from one of the screen's own
    // methods, which still has to return.
    screen->deleteLater();
}

void NavigationController::transition(ViewController* from, ViewController* to,
                                      Direction direction, Animated animated,
                                      const QList<ViewController*>& removed)
{
    // Recorded before the first event goes out, so that a push or pop made inside an event finds
    // this change and finishes it first.
    running_ = std::make_unique<Running>();
    running_->from = from;
    running_->to = to;
    running_->direction = direction;
    // A slide needs the caller's wish, the setting of this stack and a screen to leave; the first
    // screen therefore appears at once. The events are told this outcome, not what the caller
    // asked for.
    const bool slide = animated == Animated::Yes && animations_ == Animated::Yes && from;
    running_->animated = slide ? Animated::Yes : Animated::No;
    running_->removed = removed;

    // Screens taken out from the middle of the stack never showed; they go
    // without events.
    for (ViewController* gone : removed) {
        if (gone != from && gone->isViewLoaded()) {
            gone->view()->hide();
        }
    }

    if (from) {
        from->viewWillDisappear(running_->animated);
    }
    to->viewWillAppear(running_->animated);
    if (!running_) {
        // An appearance event started another change, which finished this one.
        return;
    }
    // Both follow viewWillAppear() because a screen may set its title or hide the bar there, which
    // changes the area its view has to fill.
    updateBar();
    layoutContent();
    QWidget* toView = to->view();
    toView->show();
    toView->raise();
    emit stackChanged();

    if (!slide || !from->isViewLoaded()) {
        completeTransition();
        return;
    }

    QWidget* fromView = from->view();
    if (direction == Direction::Pop) {
        // On a pop the leaving view must lie on top, as it slides away over the one below.
        fromView->raise();
    }
    const int width = content_->width();
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(kSlideMilliseconds);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (running_) {
                completeTransition();
            }
        });
    }
    // The animation is reused, but the handler holds the width of one slide; the old handler has
    // to go, or each new slide would add another.
    disconnect(slideConnection_);
    slideConnection_ = connect(animation_, &QVariantAnimation::valueChanged, this,
            [this, width](const QVariant& value) {
                // Either screen may be deleted during the slide, which turns its QPointer null.
                if (!running_ || !running_->from || !running_->to) {
                    return;
                }
                const double t = value.toDouble();
                QWidget* a = running_->from->view();
                QWidget* b = running_->to->view();
                if (running_->direction == Direction::Push) {
                    // For a push at a width of 1024 and t = 0.5, the new view is at x = 512 and
                    // the old one at -153, having moved at 0.3 of the speed. A pop runs the same
                    // paths backwards.
                    b->move(int(width * (1.0 - t)), 0);
                    a->move(int(-width * kParallax * t), 0);
                } else {
                    a->move(int(width * t), 0);
                    b->move(int(-width * kParallax * (1.0 - t)), 0);
                }
            });
    // Puts the arriving view where the handler has it at t = 0, so that it doesn't flash at its
    // final place: x = 1024 for a push, -307 for a pop.
    toView->move(direction == Direction::Push ? width : int(-width * kParallax), 0);
    animation_->start();
}

void NavigationController::completeTransition()
{
    // running_ is emptied before any event is sent. A push made in viewDidAppear() then finds
    // nothing to finish and can record its own change without this one being completed twice.
    std::unique_ptr<Running> done = std::move(running_);
    // True only when a slide is cut short; after a normal end the animation has stopped already.
    if (animation_ && animation_->state() == QAbstractAnimation::Running) {
        disconnect(slideConnection_);
        animation_->stop();
    }
    if (done->from && done->from != done->to && done->from->isViewLoaded()) {
        done->from->view()->hide();
        done->from->view()->move(0, 0);
    }
    if (done->to && done->to->isViewLoaded()) {
        done->to->view()->move(0, 0);
    }
    if (done->from && done->from != done->to) {
        done->from->visible_ = false;
        done->from->viewDidDisappear(done->animated);
    }
    // Comes after viewDidDisappear(), so that the leaving screen can still reach its navigation
    // controller there.
    for (ViewController* gone : done->removed) {
        retire(gone);
    }
    if (done->to) {
        done->to->visible_ = true;
        done->to->viewDidAppear(done->animated);
    }
    emit transitionFinished();
}

void NavigationController::updateBar()
{
    ViewController* top = topViewController();
    if (!top) {
        bar_->showItem(nullptr, {}, {});
        return;
    }
    ViewController* previous = stack_.size() > 1 ? stack_.at(stack_.size() - 2) : nullptr;
    QString backTitle;
    // backTitle stays null for the root and for a screen that hides its back button, and the bar
    // then shows none.
    if (previous && !top->navigationItem()->hidesBackButton()) {
        backTitle = previous->navigationItem()->backTitle();
        // The screen below gives its back title if it has one, else its title, else "Back". An
        // empty back title that isn't null is kept and leaves only the chevron.
        if (backTitle.isNull()) {
            backTitle = previous->title().isEmpty() ? QStringLiteral("Back") : previous->title();
        }
    }
    bar_->showItem(top->navigationItem(), top->title(), backTitle);
}

void NavigationController::layoutContent()
{
    bar_->setGeometry(0, 0, Window::kCanvasWidth, NavigationBar::kHeight);
    bar_->setVisible(!barHidden_);
    bar_->raise();
    const QRect area = contentRect();
    content_->setGeometry(area);
    for (ViewController* screen : stack_) {
        if (screen->isViewLoaded()) {
            // Only the size is set, so a view in the middle of a slide keeps its position.
            screen->view()->resize(area.size());
        }
    }
    // A popped screen has left stack_ but is still visible while it slides out, so it is resized
    // here.
    if (running_) {
        for (ViewController* screen : {running_->from.data(), running_->to.data()}) {
            if (screen && screen->isViewLoaded()) {
                screen->view()->resize(area.size());
            }
        }
    }
}

}  // namespace kivo
