#pragma once

// One description of each record's fields, in the record's order. It serves
// everything that lists a record's fields: the key-path description of the
// described records (KivoObject::keyPathValues) and the query tool's JSON
// lines. A new field is added here once and shows in both, or is marked as
// listed only.

#include "store/Records.h"

namespace kivo {

// Where a field shows: Described fields are named in the record's
// description (its key paths) and in full listings; Listed ones only in full
// listings such as the query tool's JSON lines.
enum class FieldUse { Described, Listed };

// forEachField(record, visit) calls visit(key, value, use) for each field of
// the record, in order. Values are qint64, bool, QString, Date or, for a
// fragrance's brand, BrandPtr.
template <typename Visit>
void forEachField(const Fragrance& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    constexpr FieldUse L = FieldUse::Listed;
    visit("fragranceId", r.fragranceId, D);
    visit("name", r.name, D);
    visit("phonetic", r.phonetic, D);
    visit("brandId", r.brandId, D);
    visit("genderId", r.genderId, D);
    visit("familyId", r.familyId, D);
    visit("subFamilyId", r.subFamilyId, L);
    visit("noteId", r.noteId, D);
    visit("subNoteId", r.subNoteId, D);
    visit("salesbites", r.salesbites, D);
    visit("country", r.country, D);
    visit("month", r.month, D);
    visit("year", r.year, D);
    visit("xLargeImage", r.xLargeImage, L);
    visit("largeImage", r.largeImage, D);
    visit("mediumImage", r.mediumImage, D);
    visit("smallImage", r.smallImage, D);
    visit("engSearch", r.engSearch, D);
    visit("showNotes", r.showNotes, D);
    visit("storyId", r.storyId, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
    visit("stocked", r.stocked, D);
    visit("externalProductId", r.externalProductId, D);
    visit("safeName", r.safeName, D);
    visit("limited", r.limited, D);
    visit("discontinued", r.discontinued, D);
    visit("brand", r.brand, L);
    visit("brandName", r.brandName, L);
    visit("newFragrance", r.newFragrance, L);
    visit("onlineOnly", r.onlineOnly, L);
}

template <typename Visit>
void forEachField(const Brand& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("brandId", r.brandId, D);
    visit("brandName", r.brandName, D);
    visit("niche", r.niche, D);
    visit("selective", r.selective, D);
    visit("mass", r.mass, D);
    visit("masstige", r.masstige, D);
    visit("directRetail", r.directRetail, D);
    visit("artist", r.artist, D);
    visit("automobile", r.automobile, D);
    visit("celebrity", r.celebrity, D);
    visit("fashionDesigner", r.fashionDesigner, D);
    visit("fashionRetailer", r.fashionRetailer, D);
    visit("luxury", r.luxury, D);
    visit("sporty", r.sporty, D);
    visit("ownerId", r.ownerId, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
    visit("engSearch", r.engSearch, D);
    visit("consolidatedBrandId", r.consolidatedBrandId, D);
}

template <typename Visit>
void forEachField(const BrandConsolidated& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("consolidatedBrandId", r.consolidatedBrandId, D);
    visit("name", r.name, D);
}

template <typename Visit>
void forEachField(const Family& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("familyId", r.familyId, D);
    visit("familyName", r.familyName, D);
    visit("familyGroup", r.familyGroup, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
    visit("safeName", r.safeName, D);
}

template <typename Visit>
void forEachField(const Gender& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("genderId", r.genderId, D);
    visit("genderName", r.genderName, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const Note& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("noteId", r.noteId, D);
    visit("noteName", r.noteName, D);
    visit("sortOrder", r.sortOrder, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const SubNote& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("subNoteId", r.subNoteId, D);
    visit("subNote", r.subNote, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const NoteConsolidated& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    constexpr FieldUse L = FieldUse::Listed;
    visit("noteConsolidatedId", r.noteConsolidatedId, L);
    visit("name", r.name, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
    visit("safeName", r.safeName, D);
}

template <typename Visit>
void forEachField(const Accord& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    constexpr FieldUse L = FieldUse::Listed;
    visit("accordId", r.accordId, L);
    visit("name", r.name, D);
    visit("noteConsolidatedId", r.noteConsolidatedId, L);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const AccordType& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    constexpr FieldUse L = FieldUse::Listed;
    visit("accordTypeId", r.accordTypeId, L);
    visit("accordType", r.accordType, D);
}

template <typename Visit>
void forEachField(const AccordFragranceLink& r, Visit&& visit)
{
    constexpr FieldUse L = FieldUse::Listed;
    visit("fragranceId", r.fragranceId, L);
    visit("accordId", r.accordId, L);
    visit("accordTypeId", r.accordTypeId, L);
    visit("noteConsolidatedId", r.noteConsolidatedId, L);
    visit("dominant", r.dominant, L);
    visit("impressions", r.impressions, L);
    visit("lastModifiedOn", r.lastModifiedOn, L);
}

template <typename Visit>
void forEachField(const Pyramid& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("pyramidId", r.pyramidId, D);
    visit("name", r.name, D);
    visit("noteConsolidatedId", r.noteConsolidatedId, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const PyramidType& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("pyramidTypeId", r.pyramidTypeId, D);
    visit("type", r.type, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const PyramidFragranceLink& r, Visit&& visit)
{
    constexpr FieldUse L = FieldUse::Listed;
    visit("fragranceId", r.fragranceId, L);
    visit("pyramidId", r.pyramidId, L);
    visit("pyramidTypeId", r.pyramidTypeId, L);
    visit("noteConsolidatedId", r.noteConsolidatedId, L);
    visit("dominant", r.dominant, L);
    visit("impressions", r.impressions, L);
    visit("lastModifiedOn", r.lastModifiedOn, L);
}

template <typename Visit>
void forEachField(const Story& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("storyId", r.storyId, D);
    visit("story", r.story, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
    visit("safeStory", r.safeStory, D);
}

template <typename Visit>
void forEachField(const CreativeDirection& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("fragranceId", r.fragranceId, D);
    visit("direction", r.direction, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const Owner& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("ownerId", r.ownerId, D);
    visit("ownerName", r.ownerName, D);
    visit("url", r.url, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const Supplier& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("supplierId", r.supplierId, D);
    visit("supplierName", r.supplierName, D);
    visit("url", r.url, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const SupplierFragranceLink& r, Visit&& visit)
{
    constexpr FieldUse L = FieldUse::Listed;
    visit("supplierId", r.supplierId, L);
    visit("fragranceId", r.fragranceId, L);
    visit("lastModifiedOn", r.lastModifiedOn, L);
}

template <typename Visit>
void forEachField(const Perfumer& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("perfumerId", r.perfumerId, D);
    visit("perfumerName", r.perfumerName, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const PerfumerFragranceLink& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("perfumerId", r.perfumerId, D);
    visit("fragranceId", r.fragranceId, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const BottleDesigner& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    constexpr FieldUse L = FieldUse::Listed;
    visit("bottleDesignerId", r.bottleDesignerId, L);
    visit("designerName", r.designerName, D);
    visit("designerURL", r.designerURL, D);
    visit("lastModifiedOn", r.lastModifiedOn, D);
}

template <typename Visit>
void forEachField(const BottleDesignerFragranceLink& r, Visit&& visit)
{
    constexpr FieldUse L = FieldUse::Listed;
    visit("fragranceId", r.fragranceId, L);
    visit("bottleDesignerId", r.bottleDesignerId, L);
    visit("lastModifiedOn", r.lastModifiedOn, L);
}

template <typename Visit>
void forEachField(const FragranceStyle& r, Visit&& visit)
{
    constexpr FieldUse D = FieldUse::Described;
    visit("styleId", r.styleId, D);
    visit("name", r.name, D);
}

template <typename Visit>
void forEachField(const Recommendation& r, Visit&& visit)
{
    constexpr FieldUse L = FieldUse::Listed;
    visit("parentFragranceId", r.parentFragranceId, L);
    visit("recommendationFragranceId", r.recommendationFragranceId, L);
    visit("familyId", r.familyId, L);
    visit("subFamilyId", r.subFamilyId, L);
    visit("noteId", r.noteId, L);
    visit("subNoteId", r.subNoteId, L);
    visit("line", r.line, L);
    visit("priority", r.priority, L);
    visit("genderId", r.genderId, L);
}

}  // namespace kivo
