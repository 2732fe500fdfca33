#include "store/Records.h"

#include <QTimeZone>

namespace kivo {

QVariant dateValue(const Date& date)
{
    return date ? QVariant(*date) : QVariant();
}

namespace {
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant() : QVariant(value);
}
}  // namespace

QStringList KivoObject::keyPaths() const
{
    QStringList paths;
    for (const auto& [key, value] : keyPathValues()) {
        paths.append(key);
    }
    return paths;
}

QVariant KivoObject::valueForKeyPath(const QString& keyPath) const
{
    for (const auto& [key, value] : keyPathValues()) {
        if (key == keyPath) {
            return value;
        }
    }
    return {};
}

QString KivoObject::describeValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QStringLiteral("(null)");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral(" +0000");
    default:
        return value.toString();
    }
}

QString KivoObject::descriptionForKeyPaths() const
{
    QString result = QStringLiteral("\n\nClass name: %1\n").arg(className());
    for (const auto& [key, value] : keyPathValues()) {
        result += QStringLiteral("%1: %2\n").arg(key, describeValue(value));
    }
    return result;
}

QList<std::pair<QString, QVariant>> Fragrance::keyPathValues() const
{
    return {
        {QStringLiteral("fragranceId"), fragranceId},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("phonetic"), text(phonetic)},
        {QStringLiteral("brandId"), brandId},
        {QStringLiteral("genderId"), genderId},
        {QStringLiteral("familyId"), familyId},
        {QStringLiteral("noteId"), noteId},
        {QStringLiteral("subNoteId"), text(subNoteId)},
        {QStringLiteral("salesbites"), text(salesbites)},
        {QStringLiteral("country"), text(country)},
        {QStringLiteral("month"), month},
        {QStringLiteral("year"), year},
        {QStringLiteral("largeImage"), text(largeImage)},
        {QStringLiteral("mediumImage"), text(mediumImage)},
        {QStringLiteral("smallImage"), text(smallImage)},
        {QStringLiteral("engSearch"), text(engSearch)},
        {QStringLiteral("showNotes"), showNotes},
        {QStringLiteral("storyId"), storyId},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
        {QStringLiteral("stocked"), stocked},
        {QStringLiteral("externalProductId"), text(externalProductId)},
        {QStringLiteral("safeName"), text(safeName)},
        {QStringLiteral("limited"), limited},
        {QStringLiteral("discontinued"), discontinued},
    };
}

QList<std::pair<QString, QVariant>> Brand::keyPathValues() const
{
    return {
        {QStringLiteral("brandId"), brandId},
        {QStringLiteral("brandName"), text(brandName)},
        {QStringLiteral("niche"), niche},
        {QStringLiteral("selective"), selective},
        {QStringLiteral("mass"), mass},
        {QStringLiteral("masstige"), masstige},
        {QStringLiteral("directRetail"), directRetail},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("automobile"), automobile},
        {QStringLiteral("celebrity"), celebrity},
        {QStringLiteral("fashionDesigner"), fashionDesigner},
        {QStringLiteral("fashionRetailer"), fashionRetailer},
        {QStringLiteral("luxury"), luxury},
        {QStringLiteral("sporty"), sporty},
        {QStringLiteral("ownerId"), ownerId},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
        {QStringLiteral("engSearch"), text(engSearch)},
        {QStringLiteral("consolidatedBrandId"), consolidatedBrandId},
    };
}

QList<std::pair<QString, QVariant>> BrandConsolidated::keyPathValues() const
{
    return {{QStringLiteral("consolidatedBrandId"), consolidatedBrandId}, {QStringLiteral("name"), text(name)}};
}

QList<std::pair<QString, QVariant>> Family::keyPathValues() const
{
    return {
        {QStringLiteral("familyId"), familyId},
        {QStringLiteral("familyName"), text(familyName)},
        {QStringLiteral("familyGroup"), text(familyGroup)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
        {QStringLiteral("safeName"), text(safeName)},
    };
}

QList<std::pair<QString, QVariant>> Gender::keyPathValues() const
{
    return {
        {QStringLiteral("genderId"), genderId},
        {QStringLiteral("genderName"), text(genderName)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> Note::keyPathValues() const
{
    return {
        {QStringLiteral("noteId"), noteId},
        {QStringLiteral("noteName"), text(noteName)},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> SubNote::keyPathValues() const
{
    return {
        {QStringLiteral("subNoteId"), text(subNoteId)},
        {QStringLiteral("subNote"), text(subNote)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> NoteConsolidated::keyPathValues() const
{
    return {
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
        {QStringLiteral("safeName"), text(safeName)},
    };
}

QList<std::pair<QString, QVariant>> Accord::keyPathValues() const
{
    return {{QStringLiteral("name"), text(name)}, {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)}};
}

QList<std::pair<QString, QVariant>> AccordType::keyPathValues() const
{
    return {{QStringLiteral("accordType"), text(accordType)}};
}

QList<std::pair<QString, QVariant>> Pyramid::keyPathValues() const
{
    return {
        {QStringLiteral("pyramidId"), pyramidId},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("noteConsolidatedId"), noteConsolidatedId},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> PyramidType::keyPathValues() const
{
    return {
        {QStringLiteral("pyramidTypeId"), pyramidTypeId},
        {QStringLiteral("type"), text(type)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> Story::keyPathValues() const
{
    return {
        {QStringLiteral("storyId"), storyId},
        {QStringLiteral("story"), text(story)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
        {QStringLiteral("safeStory"), text(safeStory)},
    };
}

QList<std::pair<QString, QVariant>> CreativeDirection::keyPathValues() const
{
    return {
        {QStringLiteral("fragranceId"), fragranceId},
        {QStringLiteral("direction"), text(direction)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> Owner::keyPathValues() const
{
    return {
        {QStringLiteral("ownerId"), ownerId},
        {QStringLiteral("ownerName"), text(ownerName)},
        {QStringLiteral("url"), text(url)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> Supplier::keyPathValues() const
{
    return {
        {QStringLiteral("supplierId"), supplierId},
        {QStringLiteral("supplierName"), text(supplierName)},
        {QStringLiteral("url"), text(url)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> Perfumer::keyPathValues() const
{
    return {
        {QStringLiteral("perfumerId"), perfumerId},
        {QStringLiteral("perfumerName"), text(perfumerName)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> PerfumerFragranceLink::keyPathValues() const
{
    return {
        {QStringLiteral("perfumerId"), perfumerId},
        {QStringLiteral("fragranceId"), fragranceId},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> BottleDesigner::keyPathValues() const
{
    return {
        {QStringLiteral("designerName"), text(designerName)},
        {QStringLiteral("designerURL"), text(designerURL)},
        {QStringLiteral("lastModifiedOn"), dateValue(lastModifiedOn)},
    };
}

QList<std::pair<QString, QVariant>> FragranceStyle::keyPathValues() const
{
    return {{QStringLiteral("styleId"), styleId}, {QStringLiteral("name"), text(name)}};
}

}  // namespace kivo
