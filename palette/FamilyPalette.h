#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>

namespace kivo {

// What is fixed per fragrance family: its place on the wheel, the segment the
// wheel engine reports for it, its catalogue id, its colour, the key part of
// its "explore." texts and its header picture.
struct FamilyInfo {
    int wheelIndex;
    int segment;
    const char* name;         // for diagnostics and tests: "soft oriental"
    qint64 familyId;          // `id` in the catalogue's family table
    const char* colourText;   // the CSS text the colour is read from
    QColor (*colourFunction)();
    const char* textKey;      // "soft_oriental"
    const char* headerImage;  // "header_softoriental"

    QColor colour() const { return colourFunction(); }
    // "explore.<key>.title" and "explore.<key>.body".
    QString titleKey() const;
    QString bodyKey() const;
    QString headerImageName() const { return QString::fromLatin1(headerImage); }
};

// The fourteen families in wheel order. Lookups outside the table give null.
class FamilyPalette {
public:
    static constexpr int kFamilyCount = 14;

    // All rows, indexed by wheel index.
    static const std::array<FamilyInfo, kFamilyCount>& families();

    // The wheel index a segment selects: s + 6 below 8, s - 8 from 8 on, so
    // the rare segment 14 selects the same family as segment 0. A value
    // beyond 21 gives an index outside the table.
    static qint64 wheelIndexForSegment(qint64 segment);

    static const FamilyInfo* familyAtWheelIndex(qint64 wheelIndex);
    static const FamilyInfo* familyForSegment(qint64 segment);
    static const FamilyInfo* familyWithId(qint64 familyId);
};

}  // namespace kivo
