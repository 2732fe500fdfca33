#pragma once

#include "platform/ui/Animated.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kivo {

class NavigationController;
class NavigationItem;
class Storyboard;
class StoryboardSegue;

// One screen. Its root widget is made on first use of view(): loadView()
// makes it (a plain widget unless a screen overrides it), then viewDidLoad()
// runs once, with the root widget as big as the canvas (1024 x 768) unless
// loadView() sized it. On a stack it then fills the area below the bar. The navigation controller calls the appearance events as the
// screen comes on top and leaves it.
//
// Ownership: the screen owns its root widget (and through it every child
// widget) and its navigation item. Screens on a navigation stack are owned by
// the NavigationController; a screen made by Storyboard belongs to the caller
// until it is pushed.
//
// Threads: the main thread only, like every widget.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The root widget, loaded on first use.
    QWidget* view();
    bool isViewLoaded() const;

    QString title() const;
    void setTitle(const QString& title);
    // What speech calls this screen on arrival; its title here.
    virtual QString spokenName() const;

    // What the bar shows while this screen is on top.
    NavigationItem* navigationItem() const;

    // The stack this screen is on; null when it is on none.
    NavigationController* navigationController() const;

    // The storyboard that made this screen and the identifier it was made
    // under; null and empty for a screen made directly.
    Storyboard* storyboard() const;
    QString storyboardIdentifier() const;

    // Runs the named segue of this screen's storyboard with this screen as
    // its source: the destination is made, prepareForSegue() runs, and the
    // destination is pushed. A segue that is not registered logs and opens
    // nothing.
    void performSegue(const QString& identifier, QObject* sender);

    // Called just before a segue from this screen pushes its destination, so
    // that this screen can fill the destination's fields. Does nothing here.
    virtual void prepareForSegue(StoryboardSegue& segue, QObject* sender);

    // Appearance events, called by the navigation controller. The base
    // versions do nothing; screens override them.
    virtual void viewWillAppear(Animated animated);
    virtual void viewDidAppear(Animated animated);
    virtual void viewWillDisappear(Animated animated);
    virtual void viewDidDisappear(Animated animated);

    // Whether the screen is on top of its stack and shown.
    bool isVisible() const;

signals:
    void titleChanged(const QString& title);

protected:
    // Makes the root widget and hands it to setView(). The default makes a
    // plain white widget named "view".
    virtual void loadView();
    // Runs once, right after loadView().
    virtual void viewDidLoad();
    // Sets the root widget; the screen takes ownership.
    void setView(QWidget* view);
    // A widget named `objectName` that fills its background with `colour`:
    // a screen's root view ("view"), or a page's content inside it.
    static QWidget* makeFilledView(const QString& objectName, const QColor& colour);

private:
    friend class NavigationController;
    friend class Storyboard;

    QPointer<QWidget> view_;
    NavigationItem* navigationItem_ = nullptr;
    QPointer<NavigationController> navigationController_;
    QPointer<Storyboard> storyboard_;
    QString storyboardIdentifier_;
    QString title_;
    bool loading_ = false;
    bool visible_ = false;
};

}  // namespace kivo
