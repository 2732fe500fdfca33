#pragma once

#include "screenbase/KivoBaseViewController.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QPushButton>

namespace kivo {

// The home screen: five large buttons for the five ways of finding a
// fragrance. While it loads it starts the catalogue update check, and it tells
// the customer when a new catalogue has been installed ("Database Updated",
// whose "OK" ends the process so that staff start it afresh).
//
// Ownership: the screen owns its buttons (children of its view) and its
// observer of kDatabaseReplacedNotification, which ends with the screen.
//
// Threads: the main thread only, like every widget.
class KivoHomeViewController : public KivoBaseViewController {
    Q_OBJECT
public:
    explicit KivoHomeViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoHomeViewController() override;

    void addHomeButton() override;

    // A button's title label, white, 40 points in from each side, its bottom
    // edge `padding` points above the button's bottom (pinned to the bottom)
    // or its top edge `padding` points below the button's top.
    void configureButton(QPushButton* button, const QString& title, const QString& body, unsigned long padding,
                         bool pinnedToBottom);
    void buttonPressed(QObject* sender);
    void showFragranceSearch();
    void showBrandSearch();
    void showScentSearch();
    void databaseReplaced();

    // The last search mode chosen, kept until the next choice.
    SearchMode searchType() const { return searchType_; }
    bool isHomeScreen() const override { return true; }
    QPushButton* matchButton() const { return matchButton_; }
    QPushButton* exploreButton() const { return exploreButton_; }
    QPushButton* scentButton() const { return scentButton_; }
    QPushButton* styleButton() const { return styleButton_; }
    QPushButton* brandButton() const { return brandButton_; }
    // The lower buttons' height: the screen's height times 111/256.
    int lowerButtonHeightConstraint() const { return lowerButtonHeight_; }
    // The styled body texts, prepared while loading (not shown).
    QString preparedBody(const QPushButton* button) const;

    static int lowerButtonHeightFor(int screenHeight);

protected:
    // Large text: the bodies wider and closer-lined, so they stay on their
    // buttons.
    void applyTextScale(qreal scale) override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    void arrangeButtons();
    // The body's place: beside the title, away from the button's edge, as
    // wide as the text scale asks; and the extra points between its lines.
    void placeBody(QPushButton* button, QLabel* bodyLabel);
    int bodySpacing() const;
    void showSearch(SearchMode mode);

    QPointer<QPushButton> matchButton_;
    QPointer<QPushButton> exploreButton_;
    QPointer<QPushButton> scentButton_;
    QPointer<QPushButton> styleButton_;
    QPointer<QPushButton> brandButton_;
    int lowerButtonHeight_ = 0;
    SearchMode searchType_ = SearchMode::Fragrance;
    ObserverToken databaseReplacedObserver_;
};

}  // namespace kivo
