/*
 * Lays out two rows of four cells under a given widget and turns a tap on one of them into the
 * opening of another page. buildGridView reads fragrance_, family_, brand_, fragranceStyle_ and
 * recommendations_, so the page must have filled them first. Each button it makes carries a tag,
 * and buttonTapped works from that tag alone, not from the cell's place in the grid. The fixed
 * buttons gather a list of fragrances and hand it to openResults, while a recommendation tile goes
 * straight to pushNewFragranceView.
 */
#include "presentation/KivoFragranceDetailsViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ConstraintLayout.h"
#include "screenbase/Gender.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/TextFormat.h"
#include "store/BrandManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/RecommendationManager.h"
#include "store/StyleManager.h"
#include "palette/FamilyPalette.h"

// The similar-fragrances grid at the foot of the details page: the choice of
// recommendations, the eight cells and what a tap on each opens.

namespace kivo {

namespace {

// Height in points of each of the two rows. With the 16 point gap above them, the grid takes 716
// points below the widget it hangs from.
constexpr int kRowHeight = 350;

QString text(const QString& key)
{
    return Bundle::runTimeLocalizedStringForKey(key, QStringLiteral(""));
}

}  // namespace

// Gives the part after "button_" in a family's picture name, so the result has to match the names
// of the image files. Case and spaces go first: "Soft Floral" becomes "softfloral". Other
// characters, such as hyphens, stay.
QString KivoFragranceDetailsViewController::familyKey(const Family& family)
{
    QString key = family.safeName.toLower();
    key.remove(QLatin1Char(' '));
    // One picture serves all families with this word in their name: "Aromatic Fougere" is
    // "aromaticfougere" here and leaves as "aromatic". The test relies on the lower-casing above.
    if (key.contains(QLatin1String("aromatic"))) {
        key = QStringLiteral("aromatic");
    }
    return key;
}

QString KivoFragranceDetailsViewController::scentTitleKey(qint64 genderId)
{
    // A page for women offers his matching scents, one for men hers.
    return byGender(genderId, QStringLiteral("fragrance.sex.masculine.button_scent"),
                    QStringLiteral("fragrance.sex.feminine.button_scent"),
                    QStringLiteral("fragrance.sex.shared.button_scent"));
}

// A gendered fragrance passes its own gender id along, so the manager can choose by it; any other
// fragrance uses the overload without one. The Scent button in buttonTapped asks with the other
// gender's id instead.
QList<RecommendationPtr> KivoFragranceDetailsViewController::chooseRecommendations(RecommendationManager& manager,
                                                                                  const Fragrance& fragrance)
{
    if (isGendered(fragrance.genderId)) {
        return manager.findRecommendationsforFragrance(fragrance, fragrance.genderId);
    }
    return manager.findRecommendationsforFragrance(fragrance);
}

// The values go to the route by position: fragrances, title, header image, header title and a null
// last one. A change of their order here has to be matched by the page that receives them. Callers
// without a header pass empty strings for it.
void KivoFragranceDetailsViewController::openResults(const FragranceList& fragrances, const QString& title,
                                                     const QString& headerImage, const QString& headerTitle)
{
    open(Routes::moreFragrances, {fragrances, title, headerImage, headerTitle, nullptr}, this);
}

// Needs fragrance_ to be set, since the scent button reads its gender unchecked; a missing family,
// brand or style is handled. The view must already have its final width, because the column width
// is worked out once here as a fixed number.
void KivoFragranceDetailsViewController::buildGridView(QWidget* above)
{
    // The family and brand the first appearance has just looked up.
    const FamilyPtr& family = family_;
    const BrandPtr& brand = brand_;
    // Rounded to whole points, as the layout rules below take an integer. A width of 1024 gives
    // 256; a width of 1022 gives 255.5, which is rounded, so the four columns together can differ
    // from the view's width by a point or two.
    const QString columnWidth = QString::asprintf("%.0f", view()->width() / 4.0);
    const int column = columnWidth.toInt();

    const LayoutResource tileResource = KivoNewFragranceCollectionViewCell::layoutResource();
    // Cells of missing recommendations stay empty and do nothing.
    auto tile = [&](int index) -> QWidget* {
        // value() gives a null pointer for an index past the end, so a list shorter than the grid
        // needs no bounds check. The blank widget still fills its cell, which keeps the chain of
        // horizontal rules complete.
        const RecommendationPtr recommendation = recommendations_.value(index);
        if (!recommendation) {
            auto* blank = new QWidget;
            blank->setObjectName(QStringLiteral("emptyCell"));
            return blank;
        }
        // The tag is the list index plus FirstTileTag; buttonTapped subtracts the same base to
        // find the recommendation again. Reordering recommendations_ after the grid is built would
        // make a tile open a different fragrance from the one it shows.
        QPushButton* button = configureFragranceCell(tileResource, *recommendation, FirstTileTag + index);
        button->setObjectName(QStringLiteral("recommendation_%1").arg(FirstTileTag + index));
        return button;
    };
    // Hands the button back, so that naming can wrap the call that builds it.
    auto named = [](QPushButton* button, const char* name) {
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    const QColor white(Qt::white);
    QWidget* familyButton =
        named(buildImageButton(QStringLiteral("button_%1").arg(family ? familyKey(*family) : QString()), QString(),
                               family ? family->familyName : QString(), FamilyTag, white),
              "familyButton_0");
    QWidget* brandButton = named(buildImageButton(QStringLiteral("button_brand"), QString(),
                                                  brand ? brand->brandName : QString(), BrandTag, white),
                                 "brandButton_2");
    // The family and brand buttons are named by the list each opens, so they
    // differ from a note or accord of the same name on the page.
    if (family) {
        familyButton->setAccessibleName(formatText(text(QStringLiteral("results.scent.title")), family->familyName));
    }
    if (brand) {
        brandButton->setAccessibleName(formatText(text(QStringLiteral("results.brand.title")), brand->brandName));
    }
    QWidget* scentButton = named(buildImageButton(QStringLiteral("button_scent"),
                                                  text(scentTitleKey(fragrance_->genderId)),
                                                  QString(), ScentTag, white),
                                 "scentButton_3");
    // A fragrance with a style gets a button for it in the second row's second cell; without one,
    // a recommendation tile takes that place, so the row always has four widgets.
    QWidget* styleOrTile = nullptr;
    if (fragranceStyle_) {
        styleOrTile = named(buildImageButton(StyleManager::imageForStyle(*fragranceStyle_), QString(),
                                             fragranceStyle_->name, StyleTag, white),
                            "styleButton_9");
    } else {
        styleOrTile = tile(3);
    }

    QWidget* content = contentScrollView_->contentView();
    // Left to right order on the screen. Both lists must hold exactly four widgets, as the loops
    // and the layout rules index them from 0 to 3.
    const QList<QWidget*> row1{familyButton, tile(0), brandButton, tile(1)};
    const QList<QWidget*> row2{tile(2), styleOrTile, tile(3), scentButton};
    {
        ConstraintLayout* layout = ConstraintLayout::of(content);
        QHash<QString, QWidget*> views{{QStringLiteral("above"), above}};
        // The batch lives until the inner block closes, so it has ended before fitContent runs on
        // the finished rules.
        ConstraintLayout::Batch batch(layout);
        for (int i = 0; i < 4; ++i) {
            views.insert(QStringLiteral("a%1").arg(i), row1[i]);
            views.insert(QStringLiteral("b%1").arg(i), row2[i]);
        }
        // setParent leaves a widget hidden in Qt, even one that was visible before, so each cell
        // needs its own show(). From here on the content view owns the cells and deletes them with
        // itself.
        for (QWidget* cell : row1 + row2) {
            cell->setParent(content);
            cell->show();
        }
        const QString size = QStringLiteral("(%1)").arg(column);
        // For a column of 256 the size text is "(256)" and the rule starts
        // "H:|-0-[a0(256)]-0-[a1(256)]", since arg() fills every %1 at once.
        layout->addConstraints(QStringLiteral("H:|-0-[a0%1]-0-[a1%1]-0-[a2%1]-0-[a3%1]").arg(size), views);
        layout->addConstraints(QStringLiteral("H:|-0-[b0%1]-0-[b1%1]-0-[b2%1]-0-[b3%1]").arg(size), views);
        for (int i = 0; i < 4; ++i) {
            // One vertical rule per column ties both rows together: for i = 2 it reads
            // "V:[above]-16-[a2(350)]-0-[b2(350)]".
            layout->addConstraints(QStringLiteral("V:[above]-16-[a%1(%2)]-0-[b%1(%2)]").arg(i).arg(kRowHeight), views);
        }
    }
    contentScrollView_->fitContent();
}

// A tap whose target can't be found, be it the fragrance, family, brand, style or recommendation,
// ends without opening a page.
void KivoFragranceDetailsViewController::buttonTapped(QWidget* view)
{
    const int tag = tagOf(view);
    qCInfo(lcUi, "I have been tapped: %d", tag);
    if (!fragrance_) {
        return;
    }
    // Read at each tap, so the lists are asked for in the language in use now, even if it has
    // changed since the grid was built.
    const QString code = LanguageUtil::userLanguage();
    switch (tag) {
    case FamilyTag: {
        // Looked up afresh rather than taken from family_, so the title's family name follows the
        // language read above. The palette may hold no entry for the family; the list then opens
        // without header picture and header title.
        const FamilyPtr family = services().catalogue().families.findFamily(fragrance_->familyId, code);
        if (!family) {
            return;
        }
        const FamilyInfo* info = FamilyPalette::familyWithId(family->familyId);
        openResults(FragranceList::ofFamily(services().catalogue().fragrances, *family, code),
                    formatText(text(QStringLiteral("results.scent.title")), family->familyName),
                    info ? info->headerImageName() : QString(),
                    info ? Bundle::runTimeLocalizedStringForKey(info->titleKey(), QStringLiteral("")) : QString());
        return;
    }
    case BrandTag:
        if (!brand_) {
            return;
        }
        openResults(services().catalogue().fragrances.findFragrancesForBrand(*brand_, code),
                    formatText(text(QStringLiteral("results.brand.title")), brand_->brandName), QString(), QString());
        return;
    case ScentTag: {
        RecommendationManager& manager = services().catalogue().recommendations;
        QList<RecommendationPtr> others;
        // otherGenderId gives zero when there is no opposite gender to offer, and the
        // recommendations are then asked for without a gender.
        if (const qint64 other = otherGenderId(fragrance_->genderId)) {
            others = manager.findRecommendationsforFragrance(*fragrance_, other);
        } else {
            others = manager.findRecommendationsforFragrance(*fragrance_);
        }
        FragranceManager& fragranceManager = services().catalogue().fragrances;
        QList<FragrancePtr> fragrances;
        // Recommendations hold only fragrance ids, so each is resolved here. The order of the
        // recommendations is kept, and ids with no fragrance are dropped, so the list can be
        // shorter than the recommendations or empty.
        for (const RecommendationPtr& recommendation : others) {
            if (FragrancePtr found = fragranceManager.findFragrance(recommendation->recommendationFragranceId, code)) {
                fragrances.append(found);
            }
        }
        openResults(fragrances, QString(), QString(), QString());
        return;
    }
    case StyleTag:
        if (!fragranceStyle_) {
            return;
        }
        openResults(FragranceList::ofStyle(services().catalogue().fragrances, *fragranceStyle_, code),
                    formatText(text(QStringLiteral("results.brand.title")), brand_ ? brand_->brandName : QString()),
                    StyleManager::headerImageForStyle(*fragranceStyle_), fragranceStyle_->name);
        return;
    default:
        // Recommendation tags form a block of four from FirstTileTag. The range check comes before
        // the subtraction, so an unrelated tag is never taken for a list index.
        if (tag >= FirstTileTag && tag < FirstTileTag + 4) {
            if (const RecommendationPtr recommendation = recommendations_.value(tag - FirstTileTag)) {
                pushNewFragranceView(*recommendation);
            }
        }
        return;
    }
}

}  // namespace kivo
