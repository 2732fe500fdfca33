/*
 * Defines the record classes and the small template layer that lets them describe themselves. A
 * described record derives from DescribedRecord with itself and its name as arguments;
 * description() then goes through className() and keyPathValues() to describedFields, which reads
 * the record's public fields. RowLayout fills the same fields through member pointers, starting
 * from a copy of a known record, so records must stay default-constructible and copyable. Fields
 * that no query sets keep the initial values given here.
 */
#pragma once

// The catalogue's records: small value classes, one per catalogue entity,
// made by the query services and shared by the screens. They hold plain values
// and references only and never touch the database.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace kivo {

using Date = std::optional<QDateTime>;

// Base of the described records. description() prints the class name and the
// fields named by keyPaths(), for diagnostic logging.
class KivoObject {
public:
    // Virtual so that a record can be destroyed through a KivoObject pointer.
    virtual ~KivoObject() = default;

    virtual QString className() const = 0;
    // The described fields with their current values, in key-path order.
    virtual QList<std::pair<QString, QVariant>> keyPathValues() const { return {}; }

    QStringList keyPaths() const;
    QVariant valueForKeyPath(const QString& keyPath) const;
    QString descriptionForKeyPaths() const;
    QString description() const { return descriptionForKeyPaths(); }

    // The text a value shows as in a description: numbers and flags as
    // numbers, an absent value as "(null)", a date as "2017-03-09 10:00:00 +0000".
    static QString describeValue(const QVariant& value);
};

// A date as a described value: absent dates stay absent.
QVariant dateValue(const Date& date);

// A record's class name as a template argument: DescribedRecord<Owner, "Owner">.
template <std::size_t N>
struct RecordName {
    // Implicit, so that the template argument can be written as a plain "Name".
    constexpr RecordName(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT(google-explicit-constructor)
    // Includes the closing NUL, which className() relies on to find the end: "Owner" gives N = 6.
    // The array must stay public, because a class type used as a template argument may have no
    // private members.
    char chars[N] = {};
};

// The Described fields of a record (its entry in RecordFields.h) with their
// values; made in Records.cpp for each described record.
template <typename R>
QList<std::pair<QString, QVariant>> describedFields(const R& record);

// The base of a described record R: its class name, and its key paths from
// its Described fields.
template <typename R, RecordName Name>
class DescribedRecord : public KivoObject {
public:
    QString className() const override { return QString::fromLatin1(Name.chars); }
    QList<std::pair<QString, QVariant>> keyPathValues() const override
    {
        // The cast is valid only when R is the very class that derives from this base. Naming
        // another record as R in a new class would read its fields from the wrong object.
        return describedFields(static_cast<const R&>(*this));
    }
};

// Declared ahead so that Fragrance can hold a BrandPtr before Brand is defined.
class Brand;
using BrandPtr = std::shared_ptr<Brand>;

class Fragrance : public DescribedRecord<Fragrance, "Fragrance"> {
public:
    qint64 fragranceId = 0;
    QString name;
    QString phonetic;
    qint64 brandId = 0;
    qint64 genderId = 0;
    // The family id of a fragrance whose row names none (NULL).
    static constexpr qint64 kNoFamily = -1;
    // Starts at 0, not at kNoFamily, so a default-made record does not yet say that its row has no
    // family.
    qint64 familyId = 0;
    qint64 subFamilyId = 0;
    qint64 noteId = 0;
    // Text, matching SubNote::subNoteId, while the other ids here are integers. Unset, it is a
    // null string rather than 0.
    QString subNoteId;
    QString salesbites;
    QString country;
    qint64 month = 0;
    qint64 year = 0;
    QString xLargeImage;
    QString largeImage;
    QString mediumImage;
    QString smallImage;
    QString engSearch;
    bool showNotes = false;
    qint64 storyId = 0;
    // Holds no value until a date is set, and then describes as "(null)" if the field is
    // described.
    Date lastModifiedOn;
    // Starts true, unlike the other flags, so a fragrance counts as stocked when its query does
    // not read this field.
    bool stocked = true;
    QString externalProductId;
    QString safeName;
    // Kept as an integer, as is discontinued, so a stored 2 stays 2; a bool field would reduce it
    // to non-zero.
    qint64 limited = 0;
    qint64 discontinued = 0;
    // Null until set. RowLayout has no column kind for this type, so it must be assigned
    // separately after the row is read. Copying a Fragrance shares the Brand object instead of
    // duplicating it, so a change made through one copy shows in the other.
    BrandPtr brand;
    // Held apart from brand->brandName: setting one does not update the other, and this one can be
    // filled while brand is null.
    QString brandName;
    bool newFragrance = false;
    bool onlineOnly = false;

};

class Brand : public DescribedRecord<Brand, "Brand"> {
public:
    qint64 brandId = 0;
    QString brandName;
    // The flags from here to sporty are independent: nothing makes them exclusive, so a brand may
    // be both niche and luxury, or have none set.
    bool niche = false;
    bool selective = false;
    bool mass = false;
    bool masstige = false;
    bool directRetail = false;
    bool artist = false;
    bool automobile = false;
    bool celebrity = false;
    bool fashionDesigner = false;
    bool fashionRetailer = false;
    bool luxury = false;
    bool sporty = false;
    qint64 ownerId = 0;
    Date lastModifiedOn;
    QString engSearch;
    // Refers to BrandConsolidated::consolidatedBrandId. Several brands may carry the same value,
    // which is how they form one group.
    qint64 consolidatedBrandId = 0;

    bool isNiche() const { return niche; }
    bool isSelective() const { return selective; }
    bool isMass() const { return mass; }
    bool isMasstige() const { return masstige; }
    bool isDirectRetail() const { return directRetail; }
    bool isArtist() const { return artist; }
    bool isAutomobile() const { return automobile; }
    bool isCelebrity() const { return celebrity; }
    bool isFashionDesigner() const { return fashionDesigner; }
    bool isFashionRetailer() const { return fashionRetailer; }
    bool isLuxury() const { return luxury; }
    bool isSporty() const { return sporty; }

};

class BrandConsolidated : public DescribedRecord<BrandConsolidated, "BrandConsolidated"> {
public:
    qint64 consolidatedBrandId = 0;
    QString name;
};

class Family : public DescribedRecord<Family, "Family"> {
public:
    qint64 familyId = 0;
    QString familyName;
    QString familyGroup;
    Date lastModifiedOn;
    QString safeName;
};

class Gender : public DescribedRecord<Gender, "Gender"> {
public:
    qint64 genderId = 0;
    QString genderName;
    Date lastModifiedOn;
    // The three tests compare the exact, case-sensitive English name. At most one is true, and a
    // null, translated or differently cased name such as "masculine" makes all three false.
    bool isMasculine() const { return genderName == QLatin1String("Masculine"); }
    bool isFeminine() const { return genderName == QLatin1String("Feminine"); }
    bool isUnisex() const { return genderName == QLatin1String("Unisex"); }
};

class Note : public DescribedRecord<Note, "Note"> {
public:
    qint64 noteId = 0;
    QString noteName;
    qint64 sortOrder = 0;
    Date lastModifiedOn;
};

class SubNote : public DescribedRecord<SubNote, "SubNote"> {
public:
    QString subNoteId;
    QString subNote;
    Date lastModifiedOn;
};

class NoteConsolidated : public DescribedRecord<NoteConsolidated, "NoteConsolidated"> {
public:
    // Accord, Pyramid and their fragrance links refer to a consolidated note by this id.
    qint64 noteConsolidatedId = 0;
    QString name;
    Date lastModifiedOn;
    QString safeName;
};

class Accord : public DescribedRecord<Accord, "Accord"> {
public:
    qint64 accordId = 0;
    QString name;
    qint64 noteConsolidatedId = 0;
    Date lastModifiedOn;
};

class AccordType : public DescribedRecord<AccordType, "AccordType"> {
public:
    qint64 accordTypeId = 0;
    QString accordType;
};

// Has no KivoObject base, so it offers no description and needs no describedFields instantiation.
// RowLayout can still fill it, since that needs just the fields and a copyable record.
class AccordFragranceLink {
public:
    qint64 fragranceId = 0;
    qint64 accordId = 0;
    qint64 accordTypeId = 0;
    // Accord carries this id as well; the two are separate copies, and nothing here keeps them
    // equal.
    qint64 noteConsolidatedId = 0;
    bool dominant = false;
    bool impressions = false;
    Date lastModifiedOn;
    bool isDominant() const { return dominant; }
    bool isImpressions() const { return impressions; }
};

class Pyramid : public DescribedRecord<Pyramid, "Pyramid"> {
public:
    qint64 pyramidId = 0;
    QString name;
    qint64 noteConsolidatedId = 0;
    Date lastModifiedOn;
};

class PyramidType : public DescribedRecord<PyramidType, "PyramidType"> {
public:
    qint64 pyramidTypeId = 0;
    QString type;
    Date lastModifiedOn;
};

// Built like AccordFragranceLink, with a pyramid and its type in place of the accord, and likewise
// without a description.
class PyramidFragranceLink {
public:
    qint64 fragranceId = 0;
    qint64 pyramidId = 0;
    qint64 pyramidTypeId = 0;
    qint64 noteConsolidatedId = 0;
    bool dominant = false;
    bool impressions = false;
    Date lastModifiedOn;
    bool isDominant() const { return dominant; }
    bool isImpressions() const { return impressions; }
};

class Story : public DescribedRecord<Story, "Story"> {
public:
    qint64 storyId = 0;
    QString story;
    Date lastModifiedOn;
    // A separate text from story: changing story leaves it as it was, so code that sets one must
    // see to the other.
    QString safeStory;
};

class CreativeDirection : public DescribedRecord<CreativeDirection, "CreativeDirection"> {
public:
    // The record has no id of its own and is tied to its fragrance through this one.
    qint64 fragranceId = 0;
    QString direction;
    Date lastModifiedOn;
};

class Owner : public DescribedRecord<Owner, "Owner"> {
public:
    qint64 ownerId = 0;
    QString ownerName;
    QString url;
    Date lastModifiedOn;
};

class Supplier : public DescribedRecord<Supplier, "Supplier"> {
public:
    qint64 supplierId = 0;
    QString supplierName;
    QString url;
    Date lastModifiedOn;
};

class SupplierFragranceLink {
public:
    qint64 supplierId = 0;
    qint64 fragranceId = 0;
    Date lastModifiedOn;
};

class Perfumer : public DescribedRecord<Perfumer, "Perfumer"> {
public:
    qint64 perfumerId = 0;
    QString perfumerName;
    Date lastModifiedOn;
};

// The one link class here that is described, so unlike the others it needs a field list and an
// instantiation in Records.cpp. Calling knownRecord with perfumerId 7 and fragranceId 12 gives a
// link with both ids set and lastModifiedOn still absent.
class PerfumerFragranceLink : public DescribedRecord<PerfumerFragranceLink, "PerfumerFragranceLink"> {
public:
    qint64 perfumerId = 0;
    qint64 fragranceId = 0;
    Date lastModifiedOn;
};

class BottleDesigner : public DescribedRecord<BottleDesigner, "BottleDesigner"> {
public:
    qint64 bottleDesignerId = 0;
    QString designerName;
    QString designerURL;
    Date lastModifiedOn;
};

class BottleDesignerFragranceLink {
public:
    qint64 fragranceId = 0;
    qint64 bottleDesignerId = 0;
    Date lastModifiedOn;
};

class FragranceStyle : public DescribedRecord<FragranceStyle, "FragranceStyle"> {
public:
    qint64 styleId = 0;
    QString name;
};

// Pairs a parent fragrance with one recommended for it. Each field is a plain integer starting at
// 0, so an unset field looks the same as a stored 0.
class Recommendation {
public:
    qint64 parentFragranceId = 0;
    qint64 recommendationFragranceId = 0;
    qint64 familyId = 0;
    qint64 subFamilyId = 0;
    qint64 noteId = 0;
    // An integer here, whereas Fragrance and SubNote keep this id as text, so comparing them needs
    // a conversion.
    qint64 subNoteId = 0;
    qint64 line = 0;
    qint64 priority = 0;
    qint64 genderId = 0;
};

using FragrancePtr = std::shared_ptr<Fragrance>;
using BrandConsolidatedPtr = std::shared_ptr<BrandConsolidated>;
using FamilyPtr = std::shared_ptr<Family>;
using GenderPtr = std::shared_ptr<Gender>;
using NotePtr = std::shared_ptr<Note>;
using SubNotePtr = std::shared_ptr<SubNote>;
using NoteConsolidatedPtr = std::shared_ptr<NoteConsolidated>;
using AccordPtr = std::shared_ptr<Accord>;
using AccordTypePtr = std::shared_ptr<AccordType>;
using AccordFragranceLinkPtr = std::shared_ptr<AccordFragranceLink>;
using PyramidPtr = std::shared_ptr<Pyramid>;
using PyramidTypePtr = std::shared_ptr<PyramidType>;
using PyramidFragranceLinkPtr = std::shared_ptr<PyramidFragranceLink>;
using StoryPtr = std::shared_ptr<Story>;
using CreativeDirectionPtr = std::shared_ptr<CreativeDirection>;
using OwnerPtr = std::shared_ptr<Owner>;
using SupplierPtr = std::shared_ptr<Supplier>;
using SupplierFragranceLinkPtr = std::shared_ptr<SupplierFragranceLink>;
using PerfumerPtr = std::shared_ptr<Perfumer>;
using PerfumerFragranceLinkPtr = std::shared_ptr<PerfumerFragranceLink>;
using BottleDesignerPtr = std::shared_ptr<BottleDesigner>;
using BottleDesignerFragranceLinkPtr = std::shared_ptr<BottleDesignerFragranceLink>;
using FragranceStylePtr = std::shared_ptr<FragranceStyle>;
using RecommendationPtr = std::shared_ptr<Recommendation>;

}  // namespace kivo
