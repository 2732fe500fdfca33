#include "tools/catalogue/QueryOperations.h"

#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/AccordTypeManager.h"
#include "store/BottleDesignerFragranceLinkManager.h"
#include "store/BottleDesignerManager.h"
#include "store/BrandManager.h"
#include "store/CreativeDirectionManager.h"
#include "store/DatabaseHelper.h"
#include "store/ExploreManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/GenderManager.h"
#include "store/NoteConsolidatedManager.h"
#include "store/NoteManager.h"
#include "store/OwnerManager.h"
#include "store/PerfumerFragranceLinkManager.h"
#include "store/PerfumerManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/PyramidManager.h"
#include "store/PyramidTypeManager.h"
#include "store/RecommendationManager.h"
#include "store/StoryManager.h"
#include "store/StyleManager.h"
#include "store/SubNoteManager.h"
#include "store/SupplierFragranceLinkManager.h"
#include "store/SupplierManager.h"

namespace kivo::tools {

namespace {

using Out = JsonLineWriter&;

// A record with only its id, as the argument of an operation that takes one.
template <typename R>
std::shared_ptr<R> withId(qint64 R::*field, qint64 id)
{
    auto record = std::make_shared<R>();
    (*record).*field = id;
    return record;
}

}  // namespace

std::vector<Operation> operations()
{
    using L = QStringList;
    return {
        // Fragrances.
        {"FragranceManager", "findFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) { out.one(FragranceManager().findFragrance(c.id(0), c.language)); }},
        {"FragranceManager", "findFragrancesForFamily", L{"FAMILY_ID"},
         [](const Call& c, Out out) {
             out.list(FragranceManager().findFragrancesForFamily(*withId(&Family::familyId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForBrand", L{"BRAND_ID"},
         [](const Call& c, Out out) {
             out.list(FragranceManager().findFragrancesForBrand(*withId(&Brand::brandId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForNote", L{"NOTE_ID"},
         [](const Call& c, Out out) {
             out.list(FragranceManager().findFragrancesForNote(*withId(&Note::noteId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForFragranceStyle", L{"STYLE_ID"},
         [](const Call& c, Out out) {
             out.list(FragranceManager().findFragrancesForFragranceStyle(*withId(&FragranceStyle::styleId, c.id(0)),
                                                                         c.language));
         }},
        {"FragranceManager", "findFragrancesForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) {
             out.list(FragranceManager().findFragrancesForSearchTerm(c.text(0), c.language));
         }},
        {"FragranceManager", "allFragrancesForLanguage", L{},
         [](const Call& c, Out out) { out.list(FragranceManager().allFragrancesForLanguage(c.language)); }},
        {"FragranceManager", "findFragrancesForEpos", L{"CODE"},
         [](const Call& c, Out out) { out.list(FragranceManager().findFragrancesForEpos(c.text(0), c.language)); }},
        // Brands.
        {"BrandManager", "findBrand", L{"BRAND_ID"},
         [](const Call& c, Out out) { out.one(BrandManager().findBrand(c.id(0), c.language)); }},
        {"BrandManager", "findBrandsForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) {
             out.list(BrandManager().findBrandsForSearchTerm(
                 c.text(0), c.language,
                 c.consolidated ? BrandManager::BrandKind::Consolidated : BrandManager::BrandKind::Single));
         },
         L{"--consolidated"}},
        {"BrandManager", "findBrandsForConsolidatedBrand", L{"CONSOLIDATED_BRAND_ID"},
         [](const Call& c, Out out) {
             out.list(BrandManager().findBrandsForConsolidatedBrand(
                 *withId(&BrandConsolidated::consolidatedBrandId, c.id(0))));
         }},
        {"BrandManager", "findCelebrityBrands", L{},
         [](const Call&, Out out) { out.list(BrandManager().findCelebrityBrands()); }},
        {"BrandManager", "findBrandConsolidated", L{"CONSOLIDATED_BRAND_ID"},
         [](const Call& c, Out out) { out.one(BrandManager().findBrandConsolidated(c.id(0), c.language)); }},
        // Families, genders, notes, sub-notes, stories.
        {"FamilyManager", "findFamily", L{"FAMILY_ID"},
         [](const Call& c, Out out) { out.one(FamilyManager().findFamily(c.id(0), c.language)); }},
        {"GenderManager", "findGender", L{"GENDER_ID"},
         [](const Call& c, Out out) { out.one(GenderManager().findGender(c.id(0))); }},
        {"NoteManager", "findNote", L{"NOTE_ID"},
         [](const Call& c, Out out) { out.one(NoteManager().findNote(c.id(0), c.language)); }},
        {"SubNoteManager", "findSubNote", L{"SUB_NOTE_CODE"},
         [](const Call& c, Out out) { out.one(SubNoteManager().findSubNote(c.text(0))); }},
        {"StoryManager", "findStory", L{"STORY_ID"},
         [](const Call& c, Out out) { out.one(StoryManager().findStory(c.id(0), c.language)); }},
        // Consolidated notes.
        {"NoteConsolidatedManager", "findNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         [](const Call& c, Out out) { out.one(NoteConsolidatedManager().findNoteConsolidated(c.id(0), c.language)); }},
        {"NoteConsolidatedManager", "findNotesConsolidatedForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) {
             out.list(NoteConsolidatedManager().findNotesConsolidatedForSearchTerm(c.text(0), c.language));
         }},
        {"NoteConsolidatedManager", "findFragrancesForNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         [](const Call& c, Out out) {
             out.list(NoteConsolidatedManager().findFragrancesForNoteConsolidated(
                 *withId(&NoteConsolidated::noteConsolidatedId, c.id(0)), c.language));
         }},
        {"NoteConsolidatedManager", "findNotesConsolidatedForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(NoteConsolidatedManager().findNotesConsolidatedForFragrance(
                 *withId(&Fragrance::fragranceId, c.id(0)), c.language));
         }},
        // Accords and pyramids.
        {"AccordManager", "findAccord", L{"ACCORD_ID"},
         [](const Call& c, Out out) { out.one(AccordManager().findAccord(c.id(0))); }},
        {"AccordManager", "findAccordsForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) { out.list(AccordManager().findAccordsForSearchTerm(c.text(0))); }},
        {"AccordManager", "findAccordByName", L{"NAME"},
         [](const Call& c, Out out) { out.one(AccordManager().findAccordByName(c.text(0))); }},
        {"AccordManager", "findFragrancesForAccord", L{"ACCORD_ID"},
         [](const Call& c, Out out) {
             out.list(AccordManager().findFragrancesForAccord(*withId(&Accord::accordId, c.id(0))));
         }},
        {"PyramidManager", "findPyramid", L{"PYRAMID_ID"},
         [](const Call& c, Out out) { out.one(PyramidManager().findPyramid(c.id(0))); }},
        {"PyramidManager", "findFragrancesForPyramid", L{"PYRAMID_ID"},
         [](const Call& c, Out out) {
             out.list(PyramidManager().findFragrancesForPyramid(*withId(&Pyramid::pyramidId, c.id(0))));
         }},
        {"PyramidManager", "findPyramidsForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) { out.list(PyramidManager().findPyramidsForSearchTerm(c.text(0))); }},
        {"PyramidManager", "findPyramidByName", L{"NAME"},
         [](const Call& c, Out out) { out.one(PyramidManager().findPyramidByName(c.text(0))); }},
        {"AccordTypeManager", "findAccordType", L{"ACCORD_TYPE_ID"},
         [](const Call& c, Out out) { out.one(AccordTypeManager().findAccordType(c.id(0))); }},
        {"PyramidTypeManager", "findPyramidType", L{"PYRAMID_TYPE_ID"},
         [](const Call& c, Out out) { out.one(PyramidTypeManager().findPyramidType(c.id(0))); }},
        // Link tables.
        {"AccordFragranceLinkManager", "find", L{"FRAGRANCE_ID", "ACCORD_ID", "ACCORD_TYPE_ID"},
         [](const Call& c, Out out) { out.one(AccordFragranceLinkManager().find(c.id(0), c.id(1), c.id(2))); }},
        {"AccordFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(AccordFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"AccordFragranceLinkManager", "findForAccord", L{"ACCORD_ID"},
         [](const Call& c, Out out) {
             out.list(AccordFragranceLinkManager().findForAccord(*withId(&Accord::accordId, c.id(0))));
         }},
        {"AccordFragranceLinkManager", "findAccordType", L{"ACCORD_TYPE_ID"},
         [](const Call& c, Out out) {
             out.list(AccordFragranceLinkManager().findAccordType(*withId(&AccordType::accordTypeId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(PyramidFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForPyramid", L{"PYRAMID_ID"},
         [](const Call& c, Out out) {
             out.list(PyramidFragranceLinkManager().findForPyramid(*withId(&Pyramid::pyramidId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForPyramidType", L{"PYRAMID_TYPE_ID"},
         [](const Call& c, Out out) {
             out.list(PyramidFragranceLinkManager().findForPyramidType(*withId(&PyramidType::pyramidTypeId, c.id(0))));
         }},
        {"BottleDesignerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "BOTTLE_DESIGNER_ID"},
         [](const Call& c, Out out) { out.one(BottleDesignerFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"BottleDesignerFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(BottleDesignerFragranceLinkManager().findByFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"BottleDesignerFragranceLinkManager", "findByBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         [](const Call& c, Out out) {
             out.list(BottleDesignerFragranceLinkManager().findByBottleDesigner(
                 *withId(&BottleDesigner::bottleDesignerId, c.id(0))));
         }},
        {"SupplierFragranceLinkManager", "find", L{"FRAGRANCE_ID", "SUPPLIER_ID"},
         [](const Call& c, Out out) { out.one(SupplierFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"SupplierFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(SupplierFragranceLinkManager().findByFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"SupplierFragranceLinkManager", "findBySupplier", L{"SUPPLIER_ID"},
         [](const Call& c, Out out) {
             out.list(SupplierFragranceLinkManager().findBySupplier(*withId(&Supplier::supplierId, c.id(0))));
         }},
        {"PerfumerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "PERFUMER_ID"},
         [](const Call& c, Out out) { out.one(PerfumerFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"PerfumerFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.list(PerfumerFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"PerfumerFragranceLinkManager", "findForPerfumer", L{"PERFUMER_ID"},
         [](const Call& c, Out out) {
             out.list(PerfumerFragranceLinkManager().findForPerfumer(*withId(&Perfumer::perfumerId, c.id(0))));
         }},
        // Other entities.
        {"BottleDesignerManager", "findBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         [](const Call& c, Out out) { out.one(BottleDesignerManager().findBottleDesigner(c.id(0))); }},
        {"CreativeDirectionManager", "findCreativeDirection", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) { out.one(CreativeDirectionManager().findCreativeDirection(c.id(0))); }},
        {"OwnerManager", "findOwner", L{"OWNER_ID"},
         [](const Call& c, Out out) { out.one(OwnerManager().findOwner(c.id(0))); }},
        {"SupplierManager", "findSupplier", L{"SUPPLIER_ID"},
         [](const Call& c, Out out) { out.one(SupplierManager().findSupplier(c.id(0))); }},
        {"PerfumerManager", "findPerfumer", L{"PERFUMER_ID"},
         [](const Call& c, Out out) { out.one(PerfumerManager().findPerfumer(c.id(0))); }},
        {"PerfumerManager", "findPerfumersForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) { out.list(PerfumerManager().findPerfumersForSearchTerm(c.text(0))); }},
        // Recommendations, styles, explore.
        {"RecommendationManager", "findRecommendationsforFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             const auto fragrance = withId(&Fragrance::fragranceId, c.id(0));
             RecommendationManager manager;
             out.list(c.gender ? manager.findRecommendationsforFragrance(*fragrance, *c.gender)
                               : manager.findRecommendationsforFragrance(*fragrance));
         },
         L{"--gender"}},
        {"StyleManager", "styleForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             out.one(StyleManager().styleForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"StyleManager", "findAllStyles", L{}, [](const Call&, Out out) { out.list(StyleManager().findAllStyles()); }},
        {"StyleManager", "findStyle", L{"STYLE_ID"},
         [](const Call& c, Out out) { out.one(StyleManager().findStyle(c.id(0))); }},
        {"StyleManager", "imageForStyle", L{"STYLE_ID"},
         [](const Call& c, Out out) {
             out.text(StyleManager::imageForStyle(*withId(&FragranceStyle::styleId, c.id(0))));
         }},
        {"StyleManager", "headerImageForStyle", L{"STYLE_ID"},
         [](const Call& c, Out out) {
             out.text(StyleManager::headerImageForStyle(*withId(&FragranceStyle::styleId, c.id(0))));
         }},
        {"ExploreManager", "findFragrancesUsingQuery", L{"SQL"},
         [](const Call& c, Out out) { out.list(ExploreManager().findFragrancesUsingQuery(c.text(0), c.language)); }},
        {"ExploreManager", "findFragrancesForSearchType", L{"GROUP"},
         [](const Call& c, Out out) {
             out.list(ExploreManager().findFragrancesForSearchType(static_cast<int>(c.id(0)), c.language));
         }},
    };
}

}  // namespace kivo::tools
