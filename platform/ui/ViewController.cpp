#include "platform/ui/ViewController.h"

#include "platform/core/Logging.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace kivo {

ViewController::ViewController(QObject* parent)
    : QObject(parent), navigationItem_(new NavigationItem(this))
{
}

ViewController::~ViewController()
{
    // A screen deleted while on a stack leaves it, so the stack never holds
    // a dangling screen.
    if (navigationController_) {
        navigationController_->forget(this);
    }
    // The root widget may sit inside the navigation controller's window; the
    // guarded pointer knows whether the window deleted it already.
    delete view_.data();
}

QWidget* ViewController::view()
{
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) {
            auto* plain = new QWidget;
            plain->setObjectName(QStringLiteral("view"));
            setView(plain);
        }
        // Until a navigation controller sizes it, a root widget is as big as
        // the whole canvas, so that viewDidLoad() can lay out by the screen's
        // size.
        if (!view_->testAttribute(Qt::WA_Resized)) {
            view_->resize(Window::kCanvasWidth, Window::kCanvasHeight);
        }
        viewDidLoad();
        loading_ = false;
    }
    return view_;
}

bool ViewController::isViewLoaded() const
{
    return view_ != nullptr;
}

void ViewController::loadView()
{
    setView(makeFilledView(QStringLiteral("view"), Qt::white));
}

void ViewController::viewDidLoad() {}

void ViewController::setView(QWidget* view)
{
    if (view_ && view_ != view) {
        delete view_.data();
    }
    view_ = view;
}

QString ViewController::spokenName() const
{
    return title();
}

QString ViewController::title() const
{
    return title_;
}

void ViewController::setTitle(const QString& title)
{
    if (title == title_) {
        return;
    }
    title_ = title;
    emit titleChanged(title);
}

NavigationItem* ViewController::navigationItem() const
{
    return navigationItem_;
}

NavigationController* ViewController::navigationController() const
{
    return navigationController_;
}

Storyboard* ViewController::storyboard() const
{
    return storyboard_;
}

QString ViewController::storyboardIdentifier() const
{
    return storyboardIdentifier_;
}

void ViewController::performSegue(const QString& identifier, QObject* sender)
{
    if (!storyboard_) {
        qCWarning(lcUi, "No storyboard to perform the segue %s from %s", qPrintable(identifier),
                  metaObject()->className());
        return;
    }
    storyboard_->performSegue(identifier, this, sender);
}

void ViewController::prepareForSegue(StoryboardSegue&, QObject*) {}

void ViewController::viewWillAppear(Animated) {}
void ViewController::viewDidAppear(Animated) {}
void ViewController::viewWillDisappear(Animated) {}
void ViewController::viewDidDisappear(Animated) {}

QWidget* ViewController::makeFilledView(const QString& objectName, const QColor& colour)
{
    auto* view = new QWidget;
    view->setObjectName(objectName);
    view->setAutoFillBackground(true);
    setPaletteColor(view, QPalette::Window, colour);
    return view;
}

bool ViewController::isVisible() const
{
    return visible_;
}

}  // namespace kivo
