/*
 * Holds the table that links each operation name of the query command to a service call. An entry
 * pairs the service and method names with the names of its positional arguments and a function
 * that takes the parsed Call and the writer. Most of these functions are built by calls, which
 * feeds the method from small reader objects and hands its result to the print overload for that
 * type; three entries need a lambda instead. Nothing touches the catalogue while the table is
 * built: services are created only when runQuery invokes the chosen entry.
 */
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

#include <type_traits>

namespace kivo::tools {

namespace {

using Out = JsonLineWriter&;

// A record with only its id, as the argument of an operation that takes one.
template <typename R>
std::shared_ptr<R> withId(qint64 R::*field, qint64 id)
{
    // The member pointer says which id to fill, so one template serves every record type; the
    // other fields keep what the record's default construction gives them. Only the recommendation
    // entry uses this, since its lambda needs a record of its own; the calls entries go through
    // RecordWithId.
    auto record = std::make_shared<R>();
    (*record).*field = id;
    return record;
}

// The readers of a service call's arguments from the command's call: a
// positional value as an id or a text, the language, or a record that
// carries only the id given as the first positional value.
struct IdAt {
    // Zero-based position among the values left once the options are taken out. For findBrand 12
    // the id is at index 0. runQuery has matched the number of values to the entry's argument
    // list, so an index is valid as long as that list has a name at the same place.
    int index;
    qint64 operator()(const Call& c) const { return c.id(index); }
};
struct TextAt {
    int index;
    // Hands on a reference to text held by the call rather than a copy. That works because
    // runQuery keeps its Call alive until the operation has returned.
    const QString& operator()(const Call& c) const { return c.text(index); }
};
struct LanguageOf {
    // Takes no position, because the language comes from --language, or "en", and not from the
    // values. An entry that passes this reader therefore does not list a language among its
    // arguments.
    const QString& operator()(const Call& c) const { return c.language; }
};
template <typename R>
struct RecordWithId {
    // Tells which member of R receives the id. The reader is fixed to the first value, so an
    // operation that uses it must name that id first in its argument list: findFragrancesForFamily
    // 7 passes a Family whose familyId is 7.
    qint64 R::*field;
    R operator()(const Call& c) const { return knownRecord(field, c.id(0)); }
};

// The readers carry nothing but an index, so these few constants serve the whole table, and calls
// copies them into each function. A method with a fourth id would need another constant here.
constexpr IdAt id0{0};
constexpr IdAt id1{1};
constexpr IdAt id2{2};
constexpr TextAt text0{0};
constexpr LanguageOf language{};

// Lets the table leave out the record type, which is deduced from the member pointer:
// &Family::familyId gives a RecordWithId<Family>. A member pointer carries the class that declares
// the member, so an id inherited from a base would yield a reader for that base.
template <typename R>
RecordWithId<R> recordWithId(qint64 R::*field)
{
    return {field};
}

// Prints what an operation returns: a record or "null", a line per record of
// a list, or a picture name.
template <typename R>
void print(const std::shared_ptr<R>& record, Out out)
{
    // The overload is picked at compile time from the method's return type. A method that returns
    // something other than a shared record, a list of shared records or a string does not compile
    // in the table until it gets a print of its own.
    out.one(record);
}
template <typename R>
void print(const QList<std::shared_ptr<R>>& records, Out out)
{
    // An empty list writes no line at all, whereas the overload for a single record writes null
    // when there is none. Output without lines thus means an empty list, not a failed lookup.
    out.list(records);
}
void print(const QString& text, Out out)
{
    // The string becomes one quoted JSON line, and a null string the word null, so imageForStyle
    // and headerImageForStyle print a line either way.
    out.text(text);
}

// An operation that calls `method` on a new `Service` with the arguments the
// readers take from the call, and prints the result. `Service` is the class
// that declares the method unless given (a link service's inherited find).
template <typename Service = void, typename Class, typename Result, typename... Params, typename... Readers>
std::function<void(const Call&, Out)> calls(Result (Class::*method)(Params...), Readers... readers)
{
    using S = std::conditional_t<std::is_void_v<Service>, Class, Service>;
    // Each reader is applied to the call and the results are passed in the order written, so
    // readers must follow the method's parameter order. With id0 and language, findFragrance
    // becomes FragranceManager().findFragrance(c.id(0), c.language). Two swapped ids would still
    // compile. The service is a temporary that lives until print has returned, and every run gets
    // a new one. The pointer type matches non-const methods only; a const method would need a
    // further overload.
    return [method, readers...](const Call& c, Out out) { print((S().*method)(readers(c)...), out); };
}

// The same for a static operation.
template <typename Result, typename... Params, typename... Readers>
std::function<void(const Call&, Out)> calls(Result (*function)(Params...), Readers... readers)
{
    // The address of a static method is an ordinary function pointer, which selects this overload,
    // and no service object is made. Table entries therefore look the same for static and member
    // methods.
    return [function, readers...](const Call& c, Out out) { print(function(readers(c)...), out); };
}

}  // namespace

// Builds the whole table anew on each call and returns it by value, so the caller owns it and must
// keep it while it uses an entry.
std::vector<Operation> operations()
{
    using L = QStringList;
    // The strings are part of the command's behaviour. findOperation compares service and method
    // names exactly, and service names must end in Manager for its tie-break to work. The argument
    // names set how many values are required, and an ending of _ID, or the name GROUP, makes
    // runQuery check for a number. A new entry with an id under another name would miss that early
    // check. The options list comes last and is left out where an operation has none.
    return {
        // Fragrances.
        {"FragranceManager", "findFragrance", L{"FRAGRANCE_ID"},
         calls(&FragranceManager::findFragrance, id0, language)},
        {"FragranceManager", "findFragrancesForFamily", L{"FAMILY_ID"},
         calls(&FragranceManager::findFragrancesForFamily, recordWithId(&Family::familyId), language)},
        {"FragranceManager", "findFragrancesForBrand", L{"BRAND_ID"},
         calls(&FragranceManager::findFragrancesForBrand, recordWithId(&Brand::brandId), language)},
        {"FragranceManager", "findFragrancesForNote", L{"NOTE_ID"},
         calls(&FragranceManager::findFragrancesForNote, recordWithId(&Note::noteId), language)},
        {"FragranceManager", "findFragrancesForFragranceStyle", L{"STYLE_ID"},
         calls(&FragranceManager::findFragrancesForFragranceStyle, recordWithId(&FragranceStyle::styleId), language)},
        {"FragranceManager", "findFragrancesForSearchTerm", L{"TERM"},
         calls(&FragranceManager::findFragrancesForSearchTerm, text0, language)},
        {"FragranceManager", "allFragrancesForLanguage", L{},
         calls(&FragranceManager::allFragrancesForLanguage, language)},
        {"FragranceManager", "findFragrancesForEpos", L{"CODE"},
         calls(&FragranceManager::findFragrancesForEpos, text0, language)},
        // Brands.
        {"BrandManager", "findBrand", L{"BRAND_ID"}, calls(&BrandManager::findBrand, id0, language)},
        {"BrandManager", "findBrandsForSearchTerm", L{"TERM"},
         [](const Call& c, Out out) {
             // Written as a lambda because the --consolidated flag has to be turned into a
             // BrandKind, which no reader does. Without the flag the search asks for Single. The
             // writer finds out for each record whether it is a Brand or a BrandConsolidated.
             out.list(BrandManager().findBrandsForSearchTerm(
                 c.text(0), c.language,
                 c.consolidated ? BrandManager::BrandKind::Consolidated : BrandManager::BrandKind::Single));
         },
         L{"--consolidated"}},
        {"BrandManager", "findBrandsForConsolidatedBrand", L{"CONSOLIDATED_BRAND_ID"},
         calls(&BrandManager::findBrandsForConsolidatedBrand, recordWithId(&BrandConsolidated::consolidatedBrandId))},
        {"BrandManager", "findCelebrityBrands", L{}, calls(&BrandManager::findCelebrityBrands)},
        {"BrandManager", "findBrandConsolidated", L{"CONSOLIDATED_BRAND_ID"},
         calls(&BrandManager::findBrandConsolidated, id0, language)},
        // Families, genders, notes, sub-notes, stories.
        {"FamilyManager", "findFamily", L{"FAMILY_ID"}, calls(&FamilyManager::findFamily, id0, language)},
        {"GenderManager", "findGender", L{"GENDER_ID"}, calls(&GenderManager::findGender, id0)},
        {"NoteManager", "findNote", L{"NOTE_ID"}, calls(&NoteManager::findNote, id0, language)},
        {"SubNoteManager", "findSubNote", L{"SUB_NOTE_CODE"}, calls(&SubNoteManager::findSubNote, text0)},
        {"StoryManager", "findStory", L{"STORY_ID"}, calls(&StoryManager::findStory, id0, language)},
        // Consolidated notes.
        {"NoteConsolidatedManager", "findNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         calls(&NoteConsolidatedManager::findNoteConsolidated, id0, language)},
        {"NoteConsolidatedManager", "findNotesConsolidatedForSearchTerm", L{"TERM"},
         calls(&NoteConsolidatedManager::findNotesConsolidatedForSearchTerm, text0, language)},
        {"NoteConsolidatedManager", "findFragrancesForNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         calls(&NoteConsolidatedManager::findFragrancesForNoteConsolidated,
               recordWithId(&NoteConsolidated::noteConsolidatedId), language)},
        {"NoteConsolidatedManager", "findNotesConsolidatedForFragrance", L{"FRAGRANCE_ID"},
         calls(&NoteConsolidatedManager::findNotesConsolidatedForFragrance, recordWithId(&Fragrance::fragranceId),
               language)},
        // Accords and pyramids.
        {"AccordManager", "findAccord", L{"ACCORD_ID"}, calls(&AccordManager::findAccord, id0)},
        {"AccordManager", "findAccordsForSearchTerm", L{"TERM"},
         calls(&AccordManager::findAccordsForSearchTerm, text0)},
        {"AccordManager", "findAccordByName", L{"NAME"}, calls(&AccordManager::findAccordByName, text0)},
        {"AccordManager", "findFragrancesForAccord", L{"ACCORD_ID"},
         calls(&AccordManager::findFragrancesForAccord, recordWithId(&Accord::accordId))},
        {"PyramidManager", "findPyramid", L{"PYRAMID_ID"}, calls(&PyramidManager::findPyramid, id0)},
        {"PyramidManager", "findFragrancesForPyramid", L{"PYRAMID_ID"},
         calls(&PyramidManager::findFragrancesForPyramid, recordWithId(&Pyramid::pyramidId))},
        {"PyramidManager", "findPyramidsForSearchTerm", L{"TERM"},
         calls(&PyramidManager::findPyramidsForSearchTerm, text0)},
        {"PyramidManager", "findPyramidByName", L{"NAME"}, calls(&PyramidManager::findPyramidByName, text0)},
        {"AccordTypeManager", "findAccordType", L{"ACCORD_TYPE_ID"}, calls(&AccordTypeManager::findAccordType, id0)},
        {"PyramidTypeManager", "findPyramidType", L{"PYRAMID_TYPE_ID"},
         calls(&PyramidTypeManager::findPyramidType, id0)},
        // Link tables.
        {"AccordFragranceLinkManager", "find", L{"FRAGRANCE_ID", "ACCORD_ID", "ACCORD_TYPE_ID"},
         calls(&AccordFragranceLinkManager::find, id0, id1, id2)},
        {"AccordFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         calls(&AccordFragranceLinkManager::findForFragrance, recordWithId(&Fragrance::fragranceId))},
        {"AccordFragranceLinkManager", "findForAccord", L{"ACCORD_ID"},
         calls(&AccordFragranceLinkManager::findForAccord, recordWithId(&Accord::accordId))},
        {"AccordFragranceLinkManager", "findAccordType", L{"ACCORD_TYPE_ID"},
         calls(&AccordFragranceLinkManager::findAccordType, recordWithId(&AccordType::accordTypeId))},
        {"PyramidFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         calls(&PyramidFragranceLinkManager::findForFragrance, recordWithId(&Fragrance::fragranceId))},
        {"PyramidFragranceLinkManager", "findForPyramid", L{"PYRAMID_ID"},
         calls(&PyramidFragranceLinkManager::findForPyramid, recordWithId(&Pyramid::pyramidId))},
        {"PyramidFragranceLinkManager", "findForPyramidType", L{"PYRAMID_TYPE_ID"},
         calls(&PyramidFragranceLinkManager::findForPyramidType, recordWithId(&PyramidType::pyramidTypeId))},
        {"BottleDesignerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "BOTTLE_DESIGNER_ID"},
         calls<BottleDesignerFragranceLinkManager>(&BottleDesignerFragranceLinkManager::find, id0, id1)},
        {"BottleDesignerFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         calls(&BottleDesignerFragranceLinkManager::findByFragrance, recordWithId(&Fragrance::fragranceId))},
        {"BottleDesignerFragranceLinkManager", "findByBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         calls(&BottleDesignerFragranceLinkManager::findByBottleDesigner,
               recordWithId(&BottleDesigner::bottleDesignerId))},
        {"SupplierFragranceLinkManager", "find", L{"FRAGRANCE_ID", "SUPPLIER_ID"},
         calls<SupplierFragranceLinkManager>(&SupplierFragranceLinkManager::find, id0, id1)},
        {"SupplierFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         calls(&SupplierFragranceLinkManager::findByFragrance, recordWithId(&Fragrance::fragranceId))},
        {"SupplierFragranceLinkManager", "findBySupplier", L{"SUPPLIER_ID"},
         calls(&SupplierFragranceLinkManager::findBySupplier, recordWithId(&Supplier::supplierId))},
        {"PerfumerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "PERFUMER_ID"},
         calls<PerfumerFragranceLinkManager>(&PerfumerFragranceLinkManager::find, id0, id1)},
        {"PerfumerFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         calls(&PerfumerFragranceLinkManager::findForFragrance, recordWithId(&Fragrance::fragranceId))},
        {"PerfumerFragranceLinkManager", "findForPerfumer", L{"PERFUMER_ID"},
         calls(&PerfumerFragranceLinkManager::findForPerfumer, recordWithId(&Perfumer::perfumerId))},
        // Other entities.
        {"BottleDesignerManager", "findBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         calls(&BottleDesignerManager::findBottleDesigner, id0)},
        {"CreativeDirectionManager", "findCreativeDirection", L{"FRAGRANCE_ID"},
         calls(&CreativeDirectionManager::findCreativeDirection, id0)},
        {"OwnerManager", "findOwner", L{"OWNER_ID"}, calls(&OwnerManager::findOwner, id0)},
        {"SupplierManager", "findSupplier", L{"SUPPLIER_ID"}, calls(&SupplierManager::findSupplier, id0)},
        {"PerfumerManager", "findPerfumer", L{"PERFUMER_ID"}, calls(&PerfumerManager::findPerfumer, id0)},
        {"PerfumerManager", "findPerfumersForSearchTerm", L{"TERM"},
         calls(&PerfumerManager::findPerfumersForSearchTerm, text0)},
        // Recommendations, styles, explore.
        {"RecommendationManager", "findRecommendationsforFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c, Out out) {
             // Kept in a local so that the record outlives the service call, which receives it by
             // dereference.
             const auto fragrance = withId(&Fragrance::fragranceId, c.id(0));
             RecommendationManager manager;
             // Tests whether a gender was given, not its value, so --gender 0 still takes the form
             // with a gender. The two forms differ in their number of arguments, which a fixed
             // list of readers cannot express.
             out.list(c.gender ? manager.findRecommendationsforFragrance(*fragrance, *c.gender)
                               : manager.findRecommendationsforFragrance(*fragrance));
         },
         L{"--gender"}},
        {"StyleManager", "styleForFragrance", L{"FRAGRANCE_ID"},
         calls(&StyleManager::styleForFragrance, recordWithId(&Fragrance::fragranceId))},
        {"StyleManager", "findAllStyles", L{}, calls(&StyleManager::findAllStyles)},
        {"StyleManager", "findStyle", L{"STYLE_ID"}, calls(&StyleManager::findStyle, id0)},
        {"StyleManager", "imageForStyle", L{"STYLE_ID"},
         calls(&StyleManager::imageForStyle, recordWithId(&FragranceStyle::styleId))},
        {"StyleManager", "headerImageForStyle", L{"STYLE_ID"},
         calls(&StyleManager::headerImageForStyle, recordWithId(&FragranceStyle::styleId))},
        {"ExploreManager", "findFragrancesUsingQuery", L{"SQL"},
         calls(&ExploreManager::findFragrancesUsingQuery, text0, language)},
        {"ExploreManager", "findFragrancesForSearchType", L{"GROUP"},
         [](const Call& c, Out out) {
             // The service takes the group as an int while id yields a 64-bit number, hence the
             // cast and the lambda. GROUP does not end in _ID, which is why runQuery names it
             // separately in its number check.
             out.list(ExploreManager().findFragrancesForSearchType(static_cast<int>(c.id(0)), c.language));
         }},
    };
}

}  // namespace kivo::tools
