#include "tools/catalogue/QueryCommand.h"

#include "platform/core/LanguageUtil.h"
#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/AccordTypeManager.h"
#include "store/BottleDesignerFragranceLinkManager.h"
#include "store/BottleDesignerManager.h"
#include "store/BrandManager.h"
#include "store/CatalogueCheck.h"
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

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace kivo::tools {

namespace {

// --- JSON lines ---------------------------------------------------------------
// A small writer that keeps the fields in the record's own order.

QByteArray jsonString(const QString& text)
{
    if (text.isNull()) {
        return "null";
    }
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

class JsonObject {
public:
    JsonObject& add(const char* key, qint64 value) { return raw(key, QByteArray::number(value)); }
    JsonObject& add(const char* key, bool value) { return raw(key, value ? "true" : "false"); }
    JsonObject& add(const char* key, const QString& value) { return raw(key, jsonString(value)); }
    // Seconds since 1970, with the fraction when there is one.
    JsonObject& add(const char* key, const Date& value)
    {
        if (!value) {
            return raw(key, "null");
        }
        const qint64 ms = value->toMSecsSinceEpoch();
        if (ms % 1000 == 0) {
            return raw(key, QByteArray::number(ms / 1000));
        }
        QByteArray seconds = QByteArray::number(static_cast<double>(ms) / 1000.0, 'f', 3);
        while (seconds.endsWith('0')) {
            seconds.chop(1);
        }
        return raw(key, seconds);
    }
    JsonObject& raw(const char* key, const QByteArray& json)
    {
        fields_.append(jsonString(QString::fromLatin1(key)) + ':' + json);
        return *this;
    }
    QByteArray text() const { return '{' + fields_.join(',') + '}'; }

private:
    QByteArrayList fields_;
};

// Marks integer fields, so that they never reach the flag overload.
qint64 n(qint64 value) { return value; }

QByteArray json(const Brand& b)
{
    return JsonObject()
        .add("brandId", n(b.brandId))
        .add("brandName", b.brandName)
        .add("niche", b.niche)
        .add("selective", b.selective)
        .add("mass", b.mass)
        .add("masstige", b.masstige)
        .add("directRetail", b.directRetail)
        .add("artist", b.artist)
        .add("automobile", b.automobile)
        .add("celebrity", b.celebrity)
        .add("fashionDesigner", b.fashionDesigner)
        .add("fashionRetailer", b.fashionRetailer)
        .add("luxury", b.luxury)
        .add("sporty", b.sporty)
        .add("ownerId", n(b.ownerId))
        .add("lastModifiedOn", b.lastModifiedOn)
        .add("engSearch", b.engSearch)
        .add("consolidatedBrandId", n(b.consolidatedBrandId))
        .text();
}

QByteArray json(const Fragrance& f)
{
    return JsonObject()
        .add("fragranceId", n(f.fragranceId))
        .add("name", f.name)
        .add("phonetic", f.phonetic)
        .add("brandId", n(f.brandId))
        .add("genderId", n(f.genderId))
        .add("familyId", n(f.familyId))
        .add("subFamilyId", n(f.subFamilyId))
        .add("noteId", n(f.noteId))
        .add("subNoteId", f.subNoteId)
        .add("salesbites", f.salesbites)
        .add("country", f.country)
        .add("month", n(f.month))
        .add("year", n(f.year))
        .add("xLargeImage", f.xLargeImage)
        .add("largeImage", f.largeImage)
        .add("mediumImage", f.mediumImage)
        .add("smallImage", f.smallImage)
        .add("engSearch", f.engSearch)
        .add("showNotes", f.showNotes)
        .add("storyId", n(f.storyId))
        .add("lastModifiedOn", f.lastModifiedOn)
        .add("stocked", f.stocked)
        .add("externalProductId", f.externalProductId)
        .add("safeName", f.safeName)
        .add("limited", n(f.limited))
        .add("discontinued", n(f.discontinued))
        .raw("brand", f.brand ? json(*f.brand) : QByteArray("null"))
        .add("brandName", f.brandName)
        .add("newFragrance", f.newFragrance)
        .add("onlineOnly", f.onlineOnly)
        .text();
}

QByteArray json(const BrandConsolidated& r)
{
    return JsonObject().add("consolidatedBrandId", n(r.consolidatedBrandId)).add("name", r.name).text();
}

QByteArray json(const Family& r)
{
    return JsonObject()
        .add("familyId", n(r.familyId))
        .add("familyName", r.familyName)
        .add("familyGroup", r.familyGroup)
        .add("lastModifiedOn", r.lastModifiedOn)
        .add("safeName", r.safeName)
        .text();
}

QByteArray json(const Gender& r)
{
    return JsonObject()
        .add("genderId", n(r.genderId))
        .add("genderName", r.genderName)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Note& r)
{
    return JsonObject()
        .add("noteId", n(r.noteId))
        .add("noteName", r.noteName)
        .add("sortOrder", n(r.sortOrder))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const SubNote& r)
{
    return JsonObject()
        .add("subNoteId", r.subNoteId)
        .add("subNote", r.subNote)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const NoteConsolidated& r)
{
    return JsonObject()
        .add("noteConsolidatedId", n(r.noteConsolidatedId))
        .add("name", r.name)
        .add("lastModifiedOn", r.lastModifiedOn)
        .add("safeName", r.safeName)
        .text();
}

QByteArray json(const Accord& r)
{
    return JsonObject()
        .add("accordId", n(r.accordId))
        .add("name", r.name)
        .add("noteConsolidatedId", n(r.noteConsolidatedId))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const AccordType& r)
{
    return JsonObject().add("accordTypeId", n(r.accordTypeId)).add("accordType", r.accordType).text();
}

QByteArray json(const AccordFragranceLink& r)
{
    return JsonObject()
        .add("fragranceId", n(r.fragranceId))
        .add("accordId", n(r.accordId))
        .add("accordTypeId", n(r.accordTypeId))
        .add("noteConsolidatedId", n(r.noteConsolidatedId))
        .add("dominant", r.dominant)
        .add("impressions", r.impressions)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Pyramid& r)
{
    return JsonObject()
        .add("pyramidId", n(r.pyramidId))
        .add("name", r.name)
        .add("noteConsolidatedId", n(r.noteConsolidatedId))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const PyramidType& r)
{
    return JsonObject()
        .add("pyramidTypeId", n(r.pyramidTypeId))
        .add("type", r.type)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const PyramidFragranceLink& r)
{
    return JsonObject()
        .add("fragranceId", n(r.fragranceId))
        .add("pyramidId", n(r.pyramidId))
        .add("pyramidTypeId", n(r.pyramidTypeId))
        .add("noteConsolidatedId", n(r.noteConsolidatedId))
        .add("dominant", r.dominant)
        .add("impressions", r.impressions)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Story& r)
{
    return JsonObject()
        .add("storyId", n(r.storyId))
        .add("story", r.story)
        .add("lastModifiedOn", r.lastModifiedOn)
        .add("safeStory", r.safeStory)
        .text();
}

QByteArray json(const CreativeDirection& r)
{
    return JsonObject()
        .add("fragranceId", n(r.fragranceId))
        .add("direction", r.direction)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Owner& r)
{
    return JsonObject()
        .add("ownerId", n(r.ownerId))
        .add("ownerName", r.ownerName)
        .add("url", r.url)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Supplier& r)
{
    return JsonObject()
        .add("supplierId", n(r.supplierId))
        .add("supplierName", r.supplierName)
        .add("url", r.url)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const SupplierFragranceLink& r)
{
    return JsonObject()
        .add("supplierId", n(r.supplierId))
        .add("fragranceId", n(r.fragranceId))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const Perfumer& r)
{
    return JsonObject()
        .add("perfumerId", n(r.perfumerId))
        .add("perfumerName", r.perfumerName)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const PerfumerFragranceLink& r)
{
    return JsonObject()
        .add("perfumerId", n(r.perfumerId))
        .add("fragranceId", n(r.fragranceId))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const BottleDesigner& r)
{
    return JsonObject()
        .add("bottleDesignerId", n(r.bottleDesignerId))
        .add("designerName", r.designerName)
        .add("designerURL", r.designerURL)
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const BottleDesignerFragranceLink& r)
{
    return JsonObject()
        .add("fragranceId", n(r.fragranceId))
        .add("bottleDesignerId", n(r.bottleDesignerId))
        .add("lastModifiedOn", r.lastModifiedOn)
        .text();
}

QByteArray json(const FragranceStyle& r)
{
    return JsonObject().add("styleId", n(r.styleId)).add("name", r.name).text();
}

QByteArray json(const Recommendation& r)
{
    return JsonObject()
        .add("parentFragranceId", n(r.parentFragranceId))
        .add("recommendationFragranceId", n(r.recommendationFragranceId))
        .add("familyId", n(r.familyId))
        .add("subFamilyId", n(r.subFamilyId))
        .add("noteId", n(r.noteId))
        .add("subNoteId", n(r.subNoteId))
        .add("line", n(r.line))
        .add("priority", n(r.priority))
        .add("genderId", n(r.genderId))
        .text();
}

// A record of the brand search: a Brand or a BrandConsolidated.
QByteArray json(const KivoObject& record)
{
    if (const auto* brand = dynamic_cast<const Brand*>(&record)) {
        return json(*brand);
    }
    if (const auto* group = dynamic_cast<const BrandConsolidated*>(&record)) {
        return json(*group);
    }
    return "null";
}

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
}

template <typename Ptr>
void printOne(const Ptr& record)
{
    printLine(record ? json(*record) : QByteArray("null"));
}

template <typename Ptr>
void printList(const QList<Ptr>& records)
{
    for (const auto& record : records) {
        printLine(json(*record));
    }
}

// --- the operations ---------------------------------------------------------

class UsageError {
public:
    explicit UsageError(QString message) : message(std::move(message)) {}
    QString message;
};

// The arguments of one call: positional values and the operation's options.
struct Call {
    QStringList values;
    QString language;
    std::optional<qint64> gender;
    bool consolidated = false;

    qint64 id(int index) const { return number(values.at(index)); }
    const QString& text(int index) const { return values.at(index); }

    // Ids and numbers are bound as 32-bit values, as on the kiosk: a larger
    // one would wrap round to another record, so it is refused instead.
    static qint64 number(const QString& text)
    {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok) {
            throw UsageError(QStringLiteral("\"%1\" is not a number").arg(text));
        }
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            throw UsageError(QStringLiteral("\"%1\" is out of range (a 32-bit number is expected)").arg(text));
        }
        return value;
    }
};

struct Operation {
    const char* service;
    const char* name;
    QStringList arguments;  // names of the positional arguments, for messages
    std::function<void(const Call&)> run;
    QStringList options = {};  // operation-specific flags
};

template <typename R>
std::shared_ptr<R> withId(qint64 R::*field, qint64 id)
{
    auto record = std::make_shared<R>();
    (*record).*field = id;
    return record;
}

std::vector<Operation> operations()
{
    using L = QStringList;
    return {
        // Fragrances.
        {"FragranceManager", "findFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) { printOne(FragranceManager().findFragrance(c.id(0), c.language)); }},
        {"FragranceManager", "findFragrancesForFamily", L{"FAMILY_ID"},
         [](const Call& c) {
             printList(FragranceManager().findFragrancesForFamily(*withId(&Family::familyId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForBrand", L{"BRAND_ID"},
         [](const Call& c) {
             printList(FragranceManager().findFragrancesForBrand(*withId(&Brand::brandId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForNote", L{"NOTE_ID"},
         [](const Call& c) {
             printList(FragranceManager().findFragrancesForNote(*withId(&Note::noteId, c.id(0)), c.language));
         }},
        {"FragranceManager", "findFragrancesForFragranceStyle", L{"STYLE_ID"},
         [](const Call& c) {
             printList(FragranceManager().findFragrancesForFragranceStyle(*withId(&FragranceStyle::styleId, c.id(0)),
                                                                          c.language));
         }},
        {"FragranceManager", "findFragrancesForSearchTerm", L{"TERM"},
         [](const Call& c) { printList(FragranceManager().findFragrancesForSearchTerm(c.text(0), c.language)); }},
        {"FragranceManager", "allFragrancesForLanguage", L{},
         [](const Call& c) { printList(FragranceManager().allFragrancesForLanguage(c.language)); }},
        {"FragranceManager", "findFragrancesForEpos", L{"CODE"},
         [](const Call& c) { printList(FragranceManager().findFragrancesForEpos(c.text(0), c.language)); }},
        // Brands.
        {"BrandManager", "findBrand", L{"BRAND_ID"},
         [](const Call& c) { printOne(BrandManager().findBrand(c.id(0), c.language)); }},
        {"BrandManager", "findBrandsForSearchTerm", L{"TERM"},
         [](const Call& c) {
             printList(BrandManager().findBrandsForSearchTerm(
                 c.text(0), c.language,
                 c.consolidated ? BrandManager::BrandKind::Consolidated : BrandManager::BrandKind::Single));
         },
         L{"--consolidated"}},
        {"BrandManager", "findBrandsForConsolidatedBrand", L{"CONSOLIDATED_BRAND_ID"},
         [](const Call& c) {
             printList(BrandManager().findBrandsForConsolidatedBrand(
                 *withId(&BrandConsolidated::consolidatedBrandId, c.id(0))));
         }},
        {"BrandManager", "findCelebrityBrands", L{}, [](const Call&) { printList(BrandManager().findCelebrityBrands()); }},
        {"BrandManager", "findBrandConsolidated", L{"CONSOLIDATED_BRAND_ID"},
         [](const Call& c) { printOne(BrandManager().findBrandConsolidated(c.id(0), c.language)); }},
        // Families, genders, notes, sub-notes, stories.
        {"FamilyManager", "findFamily", L{"FAMILY_ID"},
         [](const Call& c) { printOne(FamilyManager().findFamily(c.id(0), c.language)); }},
        {"GenderManager", "findGender", L{"GENDER_ID"},
         [](const Call& c) { printOne(GenderManager().findGender(c.id(0))); }},
        {"NoteManager", "findNote", L{"NOTE_ID"},
         [](const Call& c) { printOne(NoteManager().findNote(c.id(0), c.language)); }},
        {"SubNoteManager", "findSubNote", L{"SUB_NOTE_CODE"},
         [](const Call& c) { printOne(SubNoteManager().findSubNote(c.text(0))); }},
        {"StoryManager", "findStory", L{"STORY_ID"},
         [](const Call& c) { printOne(StoryManager().findStory(c.id(0), c.language)); }},
        // Consolidated notes.
        {"NoteConsolidatedManager", "findNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         [](const Call& c) { printOne(NoteConsolidatedManager().findNoteConsolidated(c.id(0), c.language)); }},
        {"NoteConsolidatedManager", "findNotesConsolidatedForSearchTerm", L{"TERM"},
         [](const Call& c) {
             printList(NoteConsolidatedManager().findNotesConsolidatedForSearchTerm(c.text(0), c.language));
         }},
        {"NoteConsolidatedManager", "findFragrancesForNoteConsolidated", L{"NOTE_CONSOLIDATED_ID"},
         [](const Call& c) {
             printList(NoteConsolidatedManager().findFragrancesForNoteConsolidated(
                 *withId(&NoteConsolidated::noteConsolidatedId, c.id(0)), c.language));
         }},
        {"NoteConsolidatedManager", "findNotesConsolidatedForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(NoteConsolidatedManager().findNotesConsolidatedForFragrance(
                 *withId(&Fragrance::fragranceId, c.id(0)), c.language));
         }},
        // Accords and pyramids.
        {"AccordManager", "findAccord", L{"ACCORD_ID"},
         [](const Call& c) { printOne(AccordManager().findAccord(c.id(0))); }},
        {"AccordManager", "findAccordsForSearchTerm", L{"TERM"},
         [](const Call& c) { printList(AccordManager().findAccordsForSearchTerm(c.text(0))); }},
        {"AccordManager", "findAccordByName", L{"NAME"},
         [](const Call& c) { printOne(AccordManager().findAccordByName(c.text(0))); }},
        {"AccordManager", "findFragrancesForAccord", L{"ACCORD_ID"},
         [](const Call& c) { printList(AccordManager().findFragrancesForAccord(*withId(&Accord::accordId, c.id(0)))); }},
        {"PyramidManager", "findPyramid", L{"PYRAMID_ID"},
         [](const Call& c) { printOne(PyramidManager().findPyramid(c.id(0))); }},
        {"PyramidManager", "findFragrancesForPyramid", L{"PYRAMID_ID"},
         [](const Call& c) {
             printList(PyramidManager().findFragrancesForPyramid(*withId(&Pyramid::pyramidId, c.id(0))));
         }},
        {"PyramidManager", "findPyramidsForSearchTerm", L{"TERM"},
         [](const Call& c) { printList(PyramidManager().findPyramidsForSearchTerm(c.text(0))); }},
        {"PyramidManager", "findPyramidByName", L{"NAME"},
         [](const Call& c) { printOne(PyramidManager().findPyramidByName(c.text(0))); }},
        {"AccordTypeManager", "findAccordType", L{"ACCORD_TYPE_ID"},
         [](const Call& c) { printOne(AccordTypeManager().findAccordType(c.id(0))); }},
        {"PyramidTypeManager", "findPyramidType", L{"PYRAMID_TYPE_ID"},
         [](const Call& c) { printOne(PyramidTypeManager().findPyramidType(c.id(0))); }},
        // Link tables.
        {"AccordFragranceLinkManager", "find", L{"FRAGRANCE_ID", "ACCORD_ID", "ACCORD_TYPE_ID"},
         [](const Call& c) { printOne(AccordFragranceLinkManager().find(c.id(0), c.id(1), c.id(2))); }},
        {"AccordFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(AccordFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"AccordFragranceLinkManager", "findForAccord", L{"ACCORD_ID"},
         [](const Call& c) {
             printList(AccordFragranceLinkManager().findForAccord(*withId(&Accord::accordId, c.id(0))));
         }},
        {"AccordFragranceLinkManager", "findAccordType", L{"ACCORD_TYPE_ID"},
         [](const Call& c) {
             printList(AccordFragranceLinkManager().findAccordType(*withId(&AccordType::accordTypeId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(PyramidFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForPyramid", L{"PYRAMID_ID"},
         [](const Call& c) {
             printList(PyramidFragranceLinkManager().findForPyramid(*withId(&Pyramid::pyramidId, c.id(0))));
         }},
        {"PyramidFragranceLinkManager", "findForPyramidType", L{"PYRAMID_TYPE_ID"},
         [](const Call& c) {
             printList(
                 PyramidFragranceLinkManager().findForPyramidType(*withId(&PyramidType::pyramidTypeId, c.id(0))));
         }},
        {"BottleDesignerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "BOTTLE_DESIGNER_ID"},
         [](const Call& c) { printOne(BottleDesignerFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"BottleDesignerFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(BottleDesignerFragranceLinkManager().findByFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"BottleDesignerFragranceLinkManager", "findByBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         [](const Call& c) {
             printList(BottleDesignerFragranceLinkManager().findByBottleDesigner(
                 *withId(&BottleDesigner::bottleDesignerId, c.id(0))));
         }},
        {"SupplierFragranceLinkManager", "find", L{"FRAGRANCE_ID", "SUPPLIER_ID"},
         [](const Call& c) { printOne(SupplierFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"SupplierFragranceLinkManager", "findByFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(SupplierFragranceLinkManager().findByFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"SupplierFragranceLinkManager", "findBySupplier", L{"SUPPLIER_ID"},
         [](const Call& c) {
             printList(SupplierFragranceLinkManager().findBySupplier(*withId(&Supplier::supplierId, c.id(0))));
         }},
        {"PerfumerFragranceLinkManager", "find", L{"FRAGRANCE_ID", "PERFUMER_ID"},
         [](const Call& c) { printOne(PerfumerFragranceLinkManager().find(c.id(0), c.id(1))); }},
        {"PerfumerFragranceLinkManager", "findForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             printList(PerfumerFragranceLinkManager().findForFragrance(*withId(&Fragrance::fragranceId, c.id(0))));
         }},
        {"PerfumerFragranceLinkManager", "findForPerfumer", L{"PERFUMER_ID"},
         [](const Call& c) {
             printList(PerfumerFragranceLinkManager().findForPerfumer(*withId(&Perfumer::perfumerId, c.id(0))));
         }},
        // Other entities.
        {"BottleDesignerManager", "findBottleDesigner", L{"BOTTLE_DESIGNER_ID"},
         [](const Call& c) { printOne(BottleDesignerManager().findBottleDesigner(c.id(0))); }},
        {"CreativeDirectionManager", "findCreativeDirection", L{"FRAGRANCE_ID"},
         [](const Call& c) { printOne(CreativeDirectionManager().findCreativeDirection(c.id(0))); }},
        {"OwnerManager", "findOwner", L{"OWNER_ID"},
         [](const Call& c) { printOne(OwnerManager().findOwner(c.id(0))); }},
        {"SupplierManager", "findSupplier", L{"SUPPLIER_ID"},
         [](const Call& c) { printOne(SupplierManager().findSupplier(c.id(0))); }},
        {"PerfumerManager", "findPerfumer", L{"PERFUMER_ID"},
         [](const Call& c) { printOne(PerfumerManager().findPerfumer(c.id(0))); }},
        {"PerfumerManager", "findPerfumersForSearchTerm", L{"TERM"},
         [](const Call& c) { printList(PerfumerManager().findPerfumersForSearchTerm(c.text(0))); }},
        // Recommendations, styles, explore.
        {"RecommendationManager", "findRecommendationsforFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) {
             const auto fragrance = withId(&Fragrance::fragranceId, c.id(0));
             RecommendationManager manager;
             printList(c.gender ? manager.findRecommendationsforFragrance(*fragrance, *c.gender)
                                : manager.findRecommendationsforFragrance(*fragrance));
         },
         L{"--gender"}},
        {"StyleManager", "styleForFragrance", L{"FRAGRANCE_ID"},
         [](const Call& c) { printOne(StyleManager().styleForFragrance(*withId(&Fragrance::fragranceId, c.id(0)))); }},
        {"StyleManager", "findAllStyles", L{}, [](const Call&) { printList(StyleManager().findAllStyles()); }},
        {"StyleManager", "findStyle", L{"STYLE_ID"},
         [](const Call& c) { printOne(StyleManager().findStyle(c.id(0))); }},
        {"StyleManager", "imageForStyle", L{"STYLE_ID"},
         [](const Call& c) {
             printLine(jsonString(StyleManager::imageForStyle(*withId(&FragranceStyle::styleId, c.id(0)))));
         }},
        {"StyleManager", "headerImageForStyle", L{"STYLE_ID"},
         [](const Call& c) {
             printLine(jsonString(StyleManager::headerImageForStyle(*withId(&FragranceStyle::styleId, c.id(0)))));
         }},
        {"ExploreManager", "findFragrancesUsingQuery", L{"SQL"},
         [](const Call& c) { printList(ExploreManager().findFragrancesUsingQuery(c.text(0), c.language)); }},
        {"ExploreManager", "findFragrancesForSearchType", L{"GROUP"},
         [](const Call& c) {
             printList(ExploreManager().findFragrancesForSearchType(static_cast<int>(c.id(0)), c.language));
         }},
    };
}

QString usageOf(const Operation& op)
{
    QString text = QString::fromLatin1(op.name);
    for (const QString& argument : op.arguments) {
        text += QLatin1Char(' ') + argument;
    }
    for (const QString& option : op.options) {
        text += option == QLatin1String("--gender") ? QStringLiteral(" [--gender GENDER_ID]")
                                                    : QStringLiteral(" [%1]").arg(option);
    }
    return text;
}

// Finds the operation for NAME or SERVICE.NAME. A name that several services
// share goes to the service of that entity where there is one
// (findAccordType: AccordTypeManager); otherwise it must be qualified.
const Operation& findOperation(const std::vector<Operation>& all, const QString& requested)
{
    QString service;
    QString name = requested;
    const qsizetype dot = requested.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        service = requested.left(dot);
        name = requested.mid(dot + 1);
    }
    if (name == QLatin1String("deleteAll")) {
        throw UsageError(QStringLiteral("deleteAll changes the catalogue; this command only reads"));
    }
    std::vector<const Operation*> matches;
    for (const Operation& op : all) {
        if (name == QLatin1String(op.name) && (service.isEmpty() || service == QLatin1String(op.service))) {
            matches.push_back(&op);
        }
    }
    if (matches.empty()) {
        throw UsageError(QStringLiteral("unknown operation \"%1\"").arg(requested));
    }
    if (matches.size() > 1) {
        for (const Operation* op : matches) {
            if (name.mid(4) + QStringLiteral("Manager") == QLatin1String(op->service)) {
                return *op;
            }
        }
        QStringList choices;
        for (const Operation* op : matches) {
            choices.append(QStringLiteral("%1.%2").arg(QLatin1String(op->service), QLatin1String(op->name)));
        }
        throw UsageError(QStringLiteral("\"%1\" is an operation of several services; name one: %2")
                             .arg(requested, choices.join(QStringLiteral(", "))));
    }
    return *matches.front();
}

// True when `path` is a catalogue that can be read: an SQLite database with
// every table the kiosk reads.
bool isReadableCatalogue(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *why = QStringLiteral("no such file");
        return false;
    }
    if (!info.isReadable()) {
        *why = QStringLiteral("not readable");
        return false;
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (!ok) {
        *why = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    } else if (const QString problem = CatalogueCheck::probe(db); !problem.isNull()) {
        ok = false;
        *why = QStringLiteral("not a catalogue: %1").arg(problem);
    }
    sqlite3_close(db);
    return ok;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "kivo-catalogue query: %s\n", qUtf8Printable(message));
    return 2;
}

constexpr const char* kUsage = "usage: kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]";

}  // namespace

int runQuery(const QStringList& args)
{
    // The services' diagnostic lines are for the kiosk's log; the tool keeps
    // its standard error for warnings and its own messages.
    QLoggingCategory::setFilterRules(QStringLiteral("kivo.*.debug=false"));

    QString dbPath;
    QString language = QStringLiteral("en");
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--db") || arg == QLatin1String("--language")) {
            if (i + 1 >= args.size()) {
                return fail(QStringLiteral("%1 needs a value\n%2").arg(arg, QLatin1String(kUsage)));
            }
            (arg == QLatin1String("--db") ? dbPath : language) = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1\n%2").arg(arg, QLatin1String(kUsage)));
        } else {
            break;
        }
    }
    if (dbPath.isEmpty()) {
        return fail(QStringLiteral("--db FILE is required\n%1").arg(QLatin1String(kUsage)));
    }
    if (i >= args.size()) {
        return fail(QStringLiteral("no operation given\n%1").arg(QLatin1String(kUsage)));
    }
    if (language.isEmpty()) {
        return fail(QStringLiteral("--language needs a code such as en, fr, nl or de"));
    }

    const std::vector<Operation> all = operations();
    try {
        const Operation& op = findOperation(all, args.at(i++));
        Call call;
        call.language = language;
        bool optionsEnded = false;
        for (; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            if (!optionsEnded && arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (!optionsEnded && arg.startsWith(QLatin1String("--")) && op.options.contains(arg)) {
                if (arg == QLatin1String("--consolidated")) {
                    call.consolidated = true;
                } else {
                    if (i + 1 >= args.size()) {
                        throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
                    }
                    call.gender = Call::number(args.at(++i));
                }
            } else if (!optionsEnded && arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
                throw UsageError(QStringLiteral("unknown option %1 for %2").arg(arg, QLatin1String(op.name)));
            } else {
                call.values.append(arg);
            }
        }
        if (call.values.size() != op.arguments.size()) {
            throw UsageError(QStringLiteral("wrong arguments\nusage: kivo-catalogue query --db FILE [--language CODE] %1")
                                 .arg(usageOf(op)));
        }
        // Numbers are checked before the file is opened.
        for (int k = 0; k < op.arguments.size(); ++k) {
            if (op.arguments.at(k).endsWith(QLatin1String("_ID")) || op.arguments.at(k) == QLatin1String("GROUP")) {
                call.id(k);
            }
        }
        QString why;
        if (!isReadableCatalogue(dbPath, &why)) {
            return fail(QStringLiteral("cannot read the catalogue %1: %2").arg(dbPath, why));
        }
        LanguageUtil::setProcessLanguage(language);
        DatabaseHelper::useFixedCatalogue(QFileInfo(dbPath).absoluteFilePath());
        op.run(call);
        DatabaseHelper::sharedInstance().closeDatabase();
        std::fflush(stdout);
        return 0;
    } catch (const UsageError& error) {
        return fail(error.message);
    }
}

}  // namespace kivo::tools
