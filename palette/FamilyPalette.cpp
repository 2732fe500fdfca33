/*
 * Holds the fixed table of fragrance families and finds rows in it by wheel index, by wheel
 * segment or by catalogue id. A segment is first turned into a wheel index, which then goes
 * through the same range check as a direct lookup. The pointers handed out lead into one static
 * table, so they stay valid while the program runs and callers must not delete them.
 */
#include "palette/FamilyPalette.h"

#include "palette/KivoColor.h"

namespace kivo {

QString FamilyInfo::titleKey() const
{
    // Built from textKey, not from name: the "soft floral" row gives "explore.soft_floral.title".
    return QStringLiteral("explore.") + QString::fromLatin1(textKey) + QStringLiteral(".title");
}

QString FamilyInfo::bodyKey() const
{
    return QStringLiteral("explore.") + QString::fromLatin1(textKey) + QStringLiteral(".body");
}

const std::array<FamilyInfo, FamilyPalette::kFamilyCount>& FamilyPalette::families()
{
    // Rows must stay in wheel order, because lookups use the position in the array and not the
    // wheelIndex field. colour() calls the function and does not read the text beside it, so a new
    // colour must be entered here and in KivoColor.
    static const std::array<FamilyInfo, kFamilyCount> table{{
        {0, 8, "water", 0, "#009ac7", &KivoColor::water, "water", "header_water"},
        {1, 9, "green", 10, "#72c167", &KivoColor::green, "green", "header_green"},
        {2, 10, "fruity", 13, "#f57b20", &KivoColor::fruity, "fruity", "header_fruity"},
        {3, 11, "floral", 1, "#ef4136", &KivoColor::floral, "floral", "header_floral"},
        {4, 12, "soft floral", 2, "#f172ac", &KivoColor::softFloral, "soft_floral", "header_softfloral"},
        {5, 13, "floral oriental", 3, "#ec008c", &KivoColor::floralOriental, "floral_oriental",
         "header_floraloriental"},
        {6, 0, "soft oriental", 4, "#c92d92", &KivoColor::softOriental, "soft_oriental", "header_softoriental"},
        {7, 1, "oriental", 5, "#98012e", &KivoColor::oriental, "oriental", "header_oriental"},
        {8, 2, "woody oriental", 6, "#ba5a15", &KivoColor::woodyOriental, "woody_oriental",
         "header_woodyoriental"},
        {9, 3, "woods", 12, "#bb813b", &KivoColor::woods, "woods", "header_woods"},
        {10, 4, "mossy woods", 7, "#33715a", &KivoColor::mossyWoods, "mossy_woods", "header_mossywoods"},
        {11, 5, "dry woods", 8, "#8a845c", &KivoColor::dryWoods, "dry_woods", "header_drywoods"},
        {12, 6, "aromatic", 11, "#514e86", &KivoColor::aromatic, "aromatic", "header_aromatic"},
        {13, 7, "citrus", 9, "#ffde00", &KivoColor::citrus, "citrus", "header_citrus"},
    }};
    return table;
}

qint64 FamilyPalette::wheelIndexForSegment(qint64 segment)
{
    // Segment 8 gives index 0 and segment 0 gives index 6; segment 22 gives 14, which the lookup
    // answers with null.
    return segment < 8 ? segment + 6 : segment - 8;
}

const FamilyInfo* FamilyPalette::familyAtWheelIndex(qint64 wheelIndex)
{
    if (wheelIndex < 0 || wheelIndex >= kFamilyCount) {
        return nullptr;
    }
    return &families()[static_cast<std::size_t>(wheelIndex)];
}

const FamilyInfo* FamilyPalette::familyForSegment(qint64 segment)
{
    return familyAtWheelIndex(wheelIndexForSegment(segment));
}

const FamilyInfo* FamilyPalette::familyWithId(qint64 familyId)
{
    // Ids do not follow wheel order (id 10 is at index 1), hence the search. Id 0 is a real
    // family, water, so it cannot stand for "none".
    for (const FamilyInfo& family : families()) {
        if (family.familyId == familyId) {
            return &family;
        }
    }
    return nullptr;
}

}  // namespace kivo
