#pragma once

#include "platform/ui/ViewController.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/LayoutResource.h"
#include "screenbase/Routes.h"
#include "store/Records.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QString>

namespace kivo {

class KioskServices;

// The screen base of every kiosk screen: the navigation bar (logo in the
// middle, home button on the right, optional share button beside it, the back
// button in the chosen language), the kiosk inactivity timeout, the report of
// the screen's name to the usage-analytics tracker, and the builders that the
// fragrance screens share.
//
// Every screen re-arms the kiosk timeout (KioskTimeout) as it appears and as
// it disappears (the search field re-arms it on every change of its text);
// nothing else does. When it fires, the screen that armed it goes home. The
// base knows no particular screen: the home screen says it is one through
// isHomeScreen(), and screens hand each other data through the receivers of
// Handoff.h.
//
// Every screen is made with the kiosk's services (KioskServices), which the
// storyboard's factories hand it: the catalogue's query services, the image
// store, the activity log, the tracker, the configuration and the timeout
// come from there, never from a global.
//
// Ownership: a screen owns its bar items (through its navigation item) and
// the views it builds; it borrows the services, which outlive it.
// Threads: main thread only, like every screen.
class KivoBaseViewController : public ViewController {
    Q_OBJECT
public:
    explicit KivoBaseViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoBaseViewController() override;

    KioskServices& services() const { return services_; }
    // The bottle pictures of the services' image store, for a fragrance tile.
    KivoNewFragranceCollectionViewCell::LargeImageProvider largeImageProvider() const;

    // The share button, once addShareButton() has made it.
    QPushButton* shareButtonItem() const { return shareButtonItem_; }

    // The back item of this screen, titled "all.back" in the current
    // language, which the next screen's bar shows.
    void addBackButton();
    // Hook: the home button ("button_home") as the bar's right item. Home and
    // intro override it with nothing.
    virtual void addHomeButton();
    // The share button ("button_sendto"), 40 points inside the home button;
    // only when the bar has the home button.
    void addShareButton();
    // Hook: fills in the screen's texts; runs while the screen loads.
    virtual void configureView();
    // Hook: the share button's action.
    virtual void share();
    // Hook: the texts the screen paints itself (rather than through its
    // widgets' fonts, which TextScale scales) drawn at `scale`, and the
    // geometry round them laid out again. Runs as the screen loads when the
    // scale is not 1, and whenever the services' text scale changes. Does
    // nothing here.
    virtual void applyTextScale(qreal scale);
    // The home button's action: the same as redirectToHome().
    void home();
    // The "logo" picture as the bar's title view.
    void addTitleImage();

    // A tappable fragrance tile for a recommendation: the tile of
    // `cellResource`, given the recommended fragrance and its brand in the
    // current language, inside a button that carries `tag` (its "tag"
    // property) and whose tap runs buttonTapped(). The tile is a quarter of
    // the screen wide and as high as the button.
    QPushButton* configureFragranceCell(const LayoutResource& cellResource, const Recommendation& recommendation,
                                        int tag);
    // Hook: the action of every tap the builders attach; `view` carries the
    // tag. Does nothing here.
    virtual void buttonTapped(QWidget* view);
    // Opens the details screen for a recommended fragrance and logs the
    // choice (action type 5).
    void pushNewFragranceView(const Recommendation& recommendation);

    // Opens `route` from this screen and hands `payload` to its destination
    // (Routes.h); returns the pushed screen, or null when nothing opened.
    template <class Receiver, class Payload>
    ViewController* open(const Route<Receiver, Payload>& route, const std::type_identity_t<Payload>& payload,
                         QObject* sender = nullptr)
    {
        return openRoute(this, route, payload, sender);
    }
    ViewController* open(const PlainRoute& route, QObject* sender = nullptr) { return openRoute(this, route, sender); }
    // A button filled with `image`, with the label text in capitals 40 points
    // above its centre and the title 32 points above the label.
    QPushButton* buildImageButton(const QString& image, const QString& buttonTitle, const QString& buttonLabel,
                                  int tag, const QColor& textColor);

    // Re-arms the kiosk timeout ("home_page_timeout" seconds; none when the
    // configuration has no such key).
    void resetTimeout();
    // Pops this screen's stack back to the home screen on it; does nothing
    // when the stack holds none (the intro screen).
    void redirectToHome();
    // Hook: whether this is the home screen, the screen that going home
    // returns to. Only the home screen answers yes.
    virtual bool isHomeScreen() const { return false; }
    // Pops `navigation` to the lowest home screen on it; false when it holds
    // none.
    static bool popToHomeScreen(NavigationController* navigation);
    static bool hasHomeScreen(const NavigationController* navigation);

    // The screen's name for speech, in the run-time language
    // ("access.screen.<storyboard identifier>"); its title without one.
    QString spokenName() const override;

    // Reports the screen to the usage-analytics tracker under `name`.
    void setScreenName(const QString& name);
    QString screenName() const { return screenName_; }

    // The kiosk's dark ground, as every screen's root view has it.
    static QColor groundColor() { return QColor(0x0d, 0x0d, 0x0f); }
    // A root view named "view" on the dark ground, for a screen's loadView.
    static QWidget* makeRootView();
    // Lays `view` over the whole of its parent, edge to edge, by the
    // parent's layout rules: a screen's one grid or scroll view.
    static void fillParent(QWidget* view);
    // Stops a list this screen feeds (a table or a grid, a child of its
    // view) calling back into it: the list may outlive the screen's own
    // members for a moment. For the screen's destructor.
    template <typename List>
    static void releaseList(const QPointer<List>& list)
    {
        if (list) {
            list->setDataSource(nullptr);
            list->setDelegate(nullptr);
        }
    }

    // The screen's size in points, which layout rules scale by (the
    // services' screenSize()).
    QSize screenSize() const;

    // The tag of a view the builders made; -1 when it has none.
    static int tagOf(const QObject* view);
    static void setTag(QObject* view, int tag);

protected:
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;
    void viewWillDisappear(Animated animated) override;

private:
    KioskServices& services_;
    QPointer<QPushButton> shareButtonItem_;
    QPointer<QPushButton> homeButtonItem_;
    QString screenName_;
};

}  // namespace kivo
