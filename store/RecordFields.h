#pragma once

// One description of each record's fields, in the record's order. It serves
// everything that lists a record's fields: the key-path description of the
// described records (KivoObject::keyPathValues) and the query tool's JSON
// lines. A new field is added here once and shows in both, or is marked as
// listed only.

#include "store/Records.h"

#include <tuple>
#include <type_traits>

namespace kivo {

// Where a field shows: Described fields are named in the record's
// description (its key paths) and in full listings; Listed ones only in full
// listings such as the query tool's JSON lines.
enum class FieldUse { Described, Listed };

// One field of a record R: its key (the member's name), the member, and
// where it shows.
template <typename R, typename T>
struct Field {
    const char* key;
    T R::*member;
    FieldUse use;
};

// Deduces a field's record and member types from its brace initialiser;
// GCC deduces them from the aggregate alone, clang 14 needs the guide.
template <typename R, typename T>
Field(const char*, T R::*, FieldUse) -> Field<R, T>;

namespace detail {

constexpr FieldUse D = FieldUse::Described;
constexpr FieldUse L = FieldUse::Listed;

// Every record's fields, record by record, each record's in its own order.
// Values are qint64, bool, QString, Date or, for a fragrance's brand, BrandPtr.
inline constexpr auto kAll = std::tuple{
    // Fragrance
    Field{"fragranceId", &Fragrance::fragranceId, D},
    Field{"name", &Fragrance::name, D},
    Field{"phonetic", &Fragrance::phonetic, D},
    Field{"brandId", &Fragrance::brandId, D},
    Field{"genderId", &Fragrance::genderId, D},
    Field{"familyId", &Fragrance::familyId, D},
    Field{"subFamilyId", &Fragrance::subFamilyId, L},
    Field{"noteId", &Fragrance::noteId, D},
    Field{"subNoteId", &Fragrance::subNoteId, D},
    Field{"salesbites", &Fragrance::salesbites, D},
    Field{"country", &Fragrance::country, D},
    Field{"month", &Fragrance::month, D},
    Field{"year", &Fragrance::year, D},
    Field{"xLargeImage", &Fragrance::xLargeImage, L},
    Field{"largeImage", &Fragrance::largeImage, D},
    Field{"mediumImage", &Fragrance::mediumImage, D},
    Field{"smallImage", &Fragrance::smallImage, D},
    Field{"engSearch", &Fragrance::engSearch, D},
    Field{"showNotes", &Fragrance::showNotes, D},
    Field{"storyId", &Fragrance::storyId, D},
    Field{"lastModifiedOn", &Fragrance::lastModifiedOn, D},
    Field{"stocked", &Fragrance::stocked, D},
    Field{"externalProductId", &Fragrance::externalProductId, D},
    Field{"safeName", &Fragrance::safeName, D},
    Field{"limited", &Fragrance::limited, D},
    Field{"discontinued", &Fragrance::discontinued, D},
    Field{"brand", &Fragrance::brand, L},
    Field{"brandName", &Fragrance::brandName, L},
    Field{"newFragrance", &Fragrance::newFragrance, L},
    Field{"onlineOnly", &Fragrance::onlineOnly, L},
    // Brand
    Field{"brandId", &Brand::brandId, D},
    Field{"brandName", &Brand::brandName, D},
    Field{"niche", &Brand::niche, D},
    Field{"selective", &Brand::selective, D},
    Field{"mass", &Brand::mass, D},
    Field{"masstige", &Brand::masstige, D},
    Field{"directRetail", &Brand::directRetail, D},
    Field{"artist", &Brand::artist, D},
    Field{"automobile", &Brand::automobile, D},
    Field{"celebrity", &Brand::celebrity, D},
    Field{"fashionDesigner", &Brand::fashionDesigner, D},
    Field{"fashionRetailer", &Brand::fashionRetailer, D},
    Field{"luxury", &Brand::luxury, D},
    Field{"sporty", &Brand::sporty, D},
    Field{"ownerId", &Brand::ownerId, D},
    Field{"lastModifiedOn", &Brand::lastModifiedOn, D},
    Field{"engSearch", &Brand::engSearch, D},
    Field{"consolidatedBrandId", &Brand::consolidatedBrandId, D},
    // BrandConsolidated
    Field{"consolidatedBrandId", &BrandConsolidated::consolidatedBrandId, D},
    Field{"name", &BrandConsolidated::name, D},
    // Family
    Field{"familyId", &Family::familyId, D},
    Field{"familyName", &Family::familyName, D},
    Field{"familyGroup", &Family::familyGroup, D},
    Field{"lastModifiedOn", &Family::lastModifiedOn, D},
    Field{"safeName", &Family::safeName, D},
    // Gender
    Field{"genderId", &Gender::genderId, D},
    Field{"genderName", &Gender::genderName, D},
    Field{"lastModifiedOn", &Gender::lastModifiedOn, D},
    // Note
    Field{"noteId", &Note::noteId, D},
    Field{"noteName", &Note::noteName, D},
    Field{"sortOrder", &Note::sortOrder, D},
    Field{"lastModifiedOn", &Note::lastModifiedOn, D},
    // SubNote
    Field{"subNoteId", &SubNote::subNoteId, D},
    Field{"subNote", &SubNote::subNote, D},
    Field{"lastModifiedOn", &SubNote::lastModifiedOn, D},
    // NoteConsolidated
    Field{"noteConsolidatedId", &NoteConsolidated::noteConsolidatedId, L},
    Field{"name", &NoteConsolidated::name, D},
    Field{"lastModifiedOn", &NoteConsolidated::lastModifiedOn, D},
    Field{"safeName", &NoteConsolidated::safeName, D},
    // Accord
    Field{"accordId", &Accord::accordId, L},
    Field{"name", &Accord::name, D},
    Field{"noteConsolidatedId", &Accord::noteConsolidatedId, L},
    Field{"lastModifiedOn", &Accord::lastModifiedOn, D},
    // AccordType
    Field{"accordTypeId", &AccordType::accordTypeId, L},
    Field{"accordType", &AccordType::accordType, D},
    // AccordFragranceLink
    Field{"fragranceId", &AccordFragranceLink::fragranceId, L},
    Field{"accordId", &AccordFragranceLink::accordId, L},
    Field{"accordTypeId", &AccordFragranceLink::accordTypeId, L},
    Field{"noteConsolidatedId", &AccordFragranceLink::noteConsolidatedId, L},
    Field{"dominant", &AccordFragranceLink::dominant, L},
    Field{"impressions", &AccordFragranceLink::impressions, L},
    Field{"lastModifiedOn", &AccordFragranceLink::lastModifiedOn, L},
    // Pyramid
    Field{"pyramidId", &Pyramid::pyramidId, D},
    Field{"name", &Pyramid::name, D},
    Field{"noteConsolidatedId", &Pyramid::noteConsolidatedId, D},
    Field{"lastModifiedOn", &Pyramid::lastModifiedOn, D},
    // PyramidType
    Field{"pyramidTypeId", &PyramidType::pyramidTypeId, D},
    Field{"type", &PyramidType::type, D},
    Field{"lastModifiedOn", &PyramidType::lastModifiedOn, D},
    // PyramidFragranceLink
    Field{"fragranceId", &PyramidFragranceLink::fragranceId, L},
    Field{"pyramidId", &PyramidFragranceLink::pyramidId, L},
    Field{"pyramidTypeId", &PyramidFragranceLink::pyramidTypeId, L},
    Field{"noteConsolidatedId", &PyramidFragranceLink::noteConsolidatedId, L},
    Field{"dominant", &PyramidFragranceLink::dominant, L},
    Field{"impressions", &PyramidFragranceLink::impressions, L},
    Field{"lastModifiedOn", &PyramidFragranceLink::lastModifiedOn, L},
    // Story
    Field{"storyId", &Story::storyId, D},
    Field{"story", &Story::story, D},
    Field{"lastModifiedOn", &Story::lastModifiedOn, D},
    Field{"safeStory", &Story::safeStory, D},
    // CreativeDirection
    Field{"fragranceId", &CreativeDirection::fragranceId, D},
    Field{"direction", &CreativeDirection::direction, D},
    Field{"lastModifiedOn", &CreativeDirection::lastModifiedOn, D},
    // Owner
    Field{"ownerId", &Owner::ownerId, D},
    Field{"ownerName", &Owner::ownerName, D},
    Field{"url", &Owner::url, D},
    Field{"lastModifiedOn", &Owner::lastModifiedOn, D},
    // Supplier
    Field{"supplierId", &Supplier::supplierId, D},
    Field{"supplierName", &Supplier::supplierName, D},
    Field{"url", &Supplier::url, D},
    Field{"lastModifiedOn", &Supplier::lastModifiedOn, D},
    // SupplierFragranceLink
    Field{"supplierId", &SupplierFragranceLink::supplierId, L},
    Field{"fragranceId", &SupplierFragranceLink::fragranceId, L},
    Field{"lastModifiedOn", &SupplierFragranceLink::lastModifiedOn, L},
    // Perfumer
    Field{"perfumerId", &Perfumer::perfumerId, D},
    Field{"perfumerName", &Perfumer::perfumerName, D},
    Field{"lastModifiedOn", &Perfumer::lastModifiedOn, D},
    // PerfumerFragranceLink
    Field{"perfumerId", &PerfumerFragranceLink::perfumerId, D},
    Field{"fragranceId", &PerfumerFragranceLink::fragranceId, D},
    Field{"lastModifiedOn", &PerfumerFragranceLink::lastModifiedOn, D},
    // BottleDesigner
    Field{"bottleDesignerId", &BottleDesigner::bottleDesignerId, L},
    Field{"designerName", &BottleDesigner::designerName, D},
    Field{"designerURL", &BottleDesigner::designerURL, D},
    Field{"lastModifiedOn", &BottleDesigner::lastModifiedOn, D},
    // BottleDesignerFragranceLink
    Field{"fragranceId", &BottleDesignerFragranceLink::fragranceId, L},
    Field{"bottleDesignerId", &BottleDesignerFragranceLink::bottleDesignerId, L},
    Field{"lastModifiedOn", &BottleDesignerFragranceLink::lastModifiedOn, L},
    // FragranceStyle
    Field{"styleId", &FragranceStyle::styleId, D},
    Field{"name", &FragranceStyle::name, D},
    // Recommendation
    Field{"parentFragranceId", &Recommendation::parentFragranceId, L},
    Field{"recommendationFragranceId", &Recommendation::recommendationFragranceId, L},
    Field{"familyId", &Recommendation::familyId, L},
    Field{"subFamilyId", &Recommendation::subFamilyId, L},
    Field{"noteId", &Recommendation::noteId, L},
    Field{"subNoteId", &Recommendation::subNoteId, L},
    Field{"line", &Recommendation::line, L},
    Field{"priority", &Recommendation::priority, L},
    Field{"genderId", &Recommendation::genderId, L},
};

template <typename R, typename Of, typename T>
constexpr bool isFieldOf(const Field<Of, T>&)
{
    return std::is_same_v<R, Of>;
}

template <typename R, typename Of, typename T, typename Visit>
void visitIfOf(const R& record, const Field<Of, T>& field, Visit& visit)
{
    if constexpr (std::is_same_v<R, Of>) {
        visit(field.key, record.*field.member, field.use);
    }
}

// Whether the table lists fields of R.
template <typename R>
constexpr bool hasFields()
{
    return std::apply([](const auto&... field) { return (isFieldOf<R>(field) || ...); }, kAll);
}

}  // namespace detail

// forEachField(record, visit) calls visit(key, value, use) for each field of
// the record, in order. The choice of fields is made while compiling: a call
// costs what the visits cost.
template <typename R, typename Visit>
void forEachField(const R& record, Visit&& visit)
{
    static_assert(detail::hasFields<R>(), "the record's fields are not listed in kAll");
    std::apply([&](const auto&... field) { (detail::visitIfOf(record, field, visit), ...); },
               detail::kAll);
}

}  // namespace kivo
