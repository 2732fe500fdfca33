#pragma once

#include "screenbase/Handoff.h"
#include "screenbase/KivoBaseViewController.h"
#include "store/Records.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kivo {

// The page for a fragrance the shop does not stock: it names the fragrance
// and offers up to four suggestions drawn at random from its recommendations
// that the shop stocks, a button that draws a new set, and a button that opens
// the fragrances of its family. A tapped suggestion opens its details page.
// The screen shows no share button.
//
// Ownership: the screen owns its labels, buttons and tiles (children of its
// view); it shares the records.
class KivoNotStockedViewController : public KivoBaseViewController, public FragranceReceiver {
    Q_OBJECT
public:
    static const QString kIdentifier;   // "not_stocked_view"
    static const QString kFamilySegue;  // "show_style_segue", to the family's list

    explicit KivoNotStockedViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoNotStockedViewController() override;

    void setFragrance(FragrancePtr fragrance) override;
    FragrancePtr fragrance() const { return fragrance_; }

    // Draws a new set of suggestions.
    void newMatch();
    // A tap on suggestion tile t (1 to 4) opens its details page.
    void buttonTapped(QWidget* view) override;
    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override;

    // The stocked recommendations, in the order of the last draw.
    const QList<RecommendationPtr>& recommendations() const { return recommendations_; }
    FamilyPtr family() const { return family_; }
    // The suggestion tiles on show, by tag order: four, or as many as there
    // are stocked recommendations when fewer.
    QList<QPushButton*> recommendationCells() const;
    bool viewHasLoaded() const { return viewHasLoaded_; }

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* basedOnLabel() const { return basedOnLabel_; }
    QLabel* recommendLabel() const { return recommendLabel_; }
    QPushButton* matchButton() const { return matchButton_; }
    QPushButton* familyButton() const { return familyButton_; }

    // The based-on line: the localized format filled with the name, every
    // "[Fragrance]" replaced by it and every " by [Brand]" taken out.
    static QString basedOnText(const QString& format, const QString& fragranceName);

    static constexpr int kTileHeight = 350;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRecommendations();
    void arrangeTiles();

    FragrancePtr fragrance_;
    QList<RecommendationPtr> recommendations_;
    FamilyPtr family_;
    QPointer<QPushButton> recommendationCell1_;
    QPointer<QPushButton> recommendationCell2_;
    QPointer<QPushButton> recommendationCell3_;
    QPointer<QPushButton> recommendationCell4_;
    bool viewHasLoaded_ = false;

    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> basedOnLabel_;
    QPointer<QLabel> recommendLabel_;
    QPointer<QPushButton> matchButton_;
    QPointer<QPushButton> familyButton_;
    QPointer<QWidget> tilesView_;
};

}  // namespace kivo
