/*
 * Gathers the page's texts, bottle picture and suggestions into one FragrancePrintContent value
 * without changing the page. Part of it comes from what the page has already loaded or put in its
 * labels, the rest from the catalogue and the image manager. It therefore gives a full result only
 * once the page has been filled.
 */
#include "presentation/KivoFragranceDetailsViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/BrandManager.h"
#include "store/FragranceManager.h"
#include "store/PyramidManager.h"
#include "sync/ImageManager.h"

// The details page's content for paper: what the page shows, with every
// level of the pyramid at once, since a sheet cannot be tapped.

namespace kivo {

namespace {

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key), QStringLiteral(""));
}

}  // namespace

// Without a fragrance the content comes back empty instead of failing. The other optional parts
// are checked one by one, and a missing one leaves its field blank.
FragrancePrintContent KivoFragranceDetailsViewController::printContent() const
{
    FragrancePrintContent content;
    if (!fragrance_) {
        return content;
    }
    content.name = fragrance_->name;
    content.information = informationLine(brand_.get(), fragrance_->year, family_.get(), note_.get());
    // Taken from the label on the screen, so the paper shows the markers exactly as last set
    // there.
    content.markers = onlineLabel_ ? onlineLabel_->text() : QString();
    content.genderImage = KivoNewFragranceCollectionViewCell::genderImageName(fragrance_->genderId);
    content.story = story_ ? story_->story : QString();
    content.bottle = services().images().largeImageforFragrance(*fragrance_);

    if (fragrance_->showNotes) {
        static constexpr const char* kLevels[] = {"print.top_notes", "print.heart_notes", "print.base_notes"};
        PyramidManager& pyramids = services().catalogue().pyramids;
        // Works from pyramidLinks_, because pyramids_ holds just the level now selected on the
        // screen. Level 2, for example, takes its heading from kLevels[1], "print.heart_notes",
        // and the links whose pyramidTypeId is 2. A level without notes still adds its heading
        // with an empty list.
        for (int level = 1; level <= 3; ++level) {
            FragrancePrintContent::NoteGroup group{text(kLevels[level - 1]), {}};
            for (const PyramidFragranceLinkPtr& link : pyramidLinks_) {
                if (link && link->pyramidTypeId == level) {
                    if (const PyramidPtr pyramid = pyramids.findPyramid(link->pyramidId)) {
                        group.names << pyramid->name;
                    }
                }
            }
            content.notes << group;
        }
    } else {
        FragrancePrintContent::NoteGroup group{text("print.accords"), {}};
        // accords_ is filled by configurePyramid, and only for a fragrance that doesn't show
        // notes, which is the same condition that leads here.
        for (const AccordPtr& accord : accords_) {
            if (accord) {
                group.names << accord->name;
            }
        }
        content.notes << group;
    }

    content.suggestionsTitle = text("fragrance.similar_fragrances");
    const QString language = LanguageUtil::userLanguage();
    FragranceManager& fragrances = services().catalogue().fragrances;
    BrandManager& brands = services().catalogue().brands;
    // A recommendation whose fragrance can't be found is left out, while one with an unknown brand
    // stays and prints with an empty brand name.
    for (const RecommendationPtr& recommendation : recommendations_) {
        const FragrancePtr suggested =
            recommendation ? fragrances.findFragrance(recommendation->recommendationFragranceId, language) : nullptr;
        if (suggested) {
            const BrandPtr brand = brands.findBrand(suggested->brandId, language);
            content.suggestions << FragrancePrintContent::Suggestion{suggested->name,
                                                                     brand ? brand->brandName : QString()};
        }
    }
    return content;
}

}  // namespace kivo
