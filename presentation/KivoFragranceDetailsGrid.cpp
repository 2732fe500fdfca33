#include "presentation/KivoFragranceDetailsViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/ScrollView.h"
#include "presentation/SimilarFragrancesGrid.h"
#include "screenbase/Gender.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TextFormat.h"
#include "store/BrandManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/RecommendationManager.h"
#include "store/StyleManager.h"
#include "palette/FamilyPalette.h"

// The similar-fragrances grid at the foot of the details page: the choice of
// recommendations, the eight cells the grid draws and what a tap on each
// opens.

namespace kivo {

namespace {

QString text(const QString& key)
{
    return Bundle::runTimeLocalizedStringForKey(key, QStringLiteral(""));
}

}  // namespace

QString KivoFragranceDetailsViewController::familyKey(const Family& family)
{
    QString key = family.safeName.toLower();
    key.remove(QLatin1Char(' '));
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

QList<RecommendationPtr> KivoFragranceDetailsViewController::chooseRecommendations(RecommendationManager& manager,
                                                                                  const Fragrance& fragrance)
{
    if (isGendered(fragrance.genderId)) {
        return manager.findRecommendationsforFragrance(fragrance, fragrance.genderId);
    }
    return manager.findRecommendationsforFragrance(fragrance);
}

void KivoFragranceDetailsViewController::openResults(const FragranceList& fragrances, const QString& title,
                                                     const QString& headerImage, const QString& headerTitle)
{
    open(Routes::moreFragrances, {fragrances, title, headerImage, headerTitle, nullptr}, this);
}

void KivoFragranceDetailsViewController::bindGrid()
{
    using Cell = SimilarFragrancesGrid::Cell;
    const QString language = LanguageUtil::userLanguage();
    CatalogueServices& catalogue = services().catalogue();
    const auto largeImage = largeImageProvider();
    // Cells of missing recommendations stay empty and do nothing.
    auto tile = [&](int index) {
        Cell cell;
        const RecommendationPtr recommendation = recommendations_.value(index);
        if (!recommendation) {
            cell.identifier = QStringLiteral("emptyCell");
            return cell;
        }
        cell.kind = Cell::Kind::Fragrance;
        cell.tag = FirstTileTag + index;
        cell.identifier = QStringLiteral("recommendation_%1").arg(cell.tag);
        cell.fragrance = catalogue.fragrances.findFragrance(recommendation->recommendationFragranceId, language);
        if (cell.fragrance) {
            cell.brand = catalogue.brands.findBrand(cell.fragrance->brandId, language);
            cell.bottle = largeImage(*cell.fragrance);
            // The tile's words name it, name first as it reads.
            QStringList words{cell.fragrance->name, cell.brand ? cell.brand->brandName : QString()};
            words.removeAll(QString());
            cell.accessibleName = words.join(QStringLiteral(", "));
        }
        return cell;
    };
    auto picture = [](const QString& identifier, int tag, const QString& image, const QString& title,
                      const QString& label, const QString& name) {
        Cell cell;
        cell.kind = Cell::Kind::Picture;
        cell.tag = tag;
        cell.identifier = identifier;
        cell.image = image;
        cell.title = title;
        cell.label = label;
        cell.accessibleName = name;
        return cell;
    };
    // The family and brand buttons are named by the list each opens, so they
    // differ from a note or accord of the same name on the page.
    const Cell family =
        picture(QStringLiteral("familyButton_0"), FamilyTag,
                QStringLiteral("button_%1").arg(family_ ? familyKey(*family_) : QString()), QString(),
                family_ ? family_->familyName : QString(),
                family_ ? formatText(text(QStringLiteral("results.scent.title")), family_->familyName) : QString());
    const Cell brand =
        picture(QStringLiteral("brandButton_2"), BrandTag, QStringLiteral("button_brand"), QString(),
                brand_ ? brand_->brandName : QString(),
                brand_ ? formatText(text(QStringLiteral("results.brand.title")), brand_->brandName) : QString());
    const QString scentTitle = text(scentTitleKey(fragrance_->genderId));
    const Cell scent = picture(QStringLiteral("scentButton_3"), ScentTag, QStringLiteral("button_scent"), scentTitle,
                               QString(), scentTitle);
    const Cell styleOrTile =
        fragranceStyle_ ? picture(QStringLiteral("styleButton_9"), StyleTag,
                                  StyleManager::imageForStyle(*fragranceStyle_), QString(), fragranceStyle_->name,
                                  fragranceStyle_->name)
                        : tile(3);
    grid_->setCells({family, tile(0), brand, tile(1), tile(2), styleOrTile, tile(3), scent});
    grid_->show();
    // The grid's height follows from its rows; the page's rules place it now.
    ConstraintLayout::of(contentScrollView_->contentView())->apply();
    contentScrollView_->fitContent();
}

void KivoFragranceDetailsViewController::cellTapped(int tag)
{
    qCInfo(lcUi, "I have been tapped: %d", tag);
    if (!fragrance_) {
        return;
    }
    const QString code = LanguageUtil::userLanguage();
    switch (tag) {
    case FamilyTag: {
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
        if (const qint64 other = otherGenderId(fragrance_->genderId)) {
            others = manager.findRecommendationsforFragrance(*fragrance_, other);
        } else {
            others = manager.findRecommendationsforFragrance(*fragrance_);
        }
        FragranceManager& fragranceManager = services().catalogue().fragrances;
        QList<FragrancePtr> fragrances;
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
        if (tag >= FirstTileTag && tag < FirstTileTag + 4) {
            if (const RecommendationPtr recommendation = recommendations_.value(tag - FirstTileTag)) {
                pushNewFragranceView(*recommendation);
            }
        }
        return;
    }
}

}  // namespace kivo
