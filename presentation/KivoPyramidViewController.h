#pragma once

#include "screenbase/Handoff.h"
#include "screenbase/KivoBaseViewController.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>

namespace kivo {

// The pyramid page: a plain text page about one fragrance (name, how to say
// it, brand, year and main note, story) beside the picture of the top of the
// scent pyramid, with the similar-fragrances heading below it. Opened from
// the details page by "view_pyramid_segue" with the fragrance; the back and
// home buttons and the kiosk timeout come from the screen base.
//
// The content is built inside `pyramidScrollView` on the first appearance
// only, so coming back shows it unchanged. Catalogue text is shown as plain
// text; a fragrance whose brand, note or story is missing still gets its page.
//
// Views: "pyramidScrollView", and in it "nameLabel", "phoneticLabel" (only
// when the fragrance has a pronunciation), "infoLabel", "storyLabel",
// "pyramidImageView", "headingLabel".
//
// Ownership: owns, through its root widget, its views; borrows the services.
// Threads: the main thread only, like every screen.
class KivoPyramidViewController : public KivoBaseViewController, public FragranceReceiver {
    Q_OBJECT
public:
    explicit KivoPyramidViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoPyramidViewController() override;

    void setFragrance(FragrancePtr fragrance) override;
    FragrancePtr fragrance() const { return fragrance_; }

    QScrollArea* pyramidScrollView() const { return pyramidScrollView_; }
    bool viewHasLoaded() const { return viewHasLoaded_; }

    // The pronunciation as shown: every "&nbsp;", in any letter case, a blank.
    static QString displayedPhonetic(const QString& phonetic);
    // "<brand> • <year> • <note>"; a missing brand or note leaves its part
    // out, the year is shown whole.
    static QString informationLine(const Brand* brand, qint64 year, const Note* note);

protected:
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    void buildContent();

    FragrancePtr fragrance_;
    QPointer<QScrollArea> pyramidScrollView_;
    bool viewHasLoaded_ = false;
};

}  // namespace kivo
