/*
 * Turns the current row of a statement into a brand or fragrance record, reading columns by the
 * fixed positions of BrandColumns and FragranceColumns. Neither routine steps the statement, so
 * the caller must already be on a row. Brand columns may start anywhere in a joined row, while
 * fragrance columns must start at 0. A fragrance gets its brand's id and name from its own row,
 * but no brand record.
 */
#include "store/ManagerUtil.h"

#include "platform/core/LanguageUtil.h"
#include "store/CatalogueColumns.h"

namespace kivo {

// Each position is shifted by n: with n = 40 the name is read at 40 + BrandColumns::Name. An n
// that is off by one gives every field its neighbour's value, so it must equal the number of
// columns selected ahead of the brand's.
BrandPtr ManagerUtil::createBrand(const Statement& st, int n)
{
    auto brand = std::make_shared<Brand>();
    brand->brandId = st.columnInt32(n + BrandColumns::Id);
    brand->brandName = st.columnText(n + BrandColumns::Name);
    brand->niche = st.columnFlag(n + BrandColumns::Niche);
    brand->selective = st.columnFlag(n + BrandColumns::Selective);
    brand->mass = st.columnFlag(n + BrandColumns::Mass);
    brand->masstige = st.columnFlag(n + BrandColumns::Masstige);
    brand->directRetail = st.columnFlag(n + BrandColumns::DirectRetail);
    brand->artist = st.columnFlag(n + BrandColumns::Artist);
    brand->automobile = st.columnFlag(n + BrandColumns::Automobile);
    brand->celebrity = st.columnFlag(n + BrandColumns::Celebrity);
    brand->fashionDesigner = st.columnFlag(n + BrandColumns::FashionDesigner);
    brand->fashionRetailer = st.columnFlag(n + BrandColumns::FashionRetailer);
    brand->luxury = st.columnFlag(n + BrandColumns::Luxury);
    brand->sporty = st.columnFlag(n + BrandColumns::Sporty);
    brand->ownerId = st.columnInt32(n + BrandColumns::OwnerId);
    brand->lastModifiedOn = st.columnDate(n + BrandColumns::LastModified);
    brand->engSearch = st.columnText(n + BrandColumns::EngSearch);
    brand->consolidatedBrandId = st.columnInt32(n + BrandColumns::ConsolidatedBrandId);
    return brand;
}

FragrancePtr ManagerUtil::fillFragrance(const Statement& st, const QString& language)
{
    auto f = std::make_shared<Fragrance>();
    f->fragranceId = st.columnInt32(FragranceColumns::Id);
    f->safeName = st.columnText(FragranceColumns::Name);
    f->phonetic = st.columnText(FragranceColumns::Phonetic);
    f->brandId = st.columnInt32(FragranceColumns::BrandId);
    f->brandName = st.columnText(FragranceColumns::BrandName);
    f->genderId = st.columnInt32(FragranceColumns::GenderId);
    // Family 0 is a family of its own (water): a NULL family reads as
    // kNoFamily, which names none.
    f->familyId = st.columnIsNull(FragranceColumns::FamilyId) ? Fragrance::kNoFamily
                                                                : st.columnInt32(FragranceColumns::FamilyId);
    f->subFamilyId = st.columnInt32(FragranceColumns::SubFamilyId);
    f->noteId = st.columnInt32(FragranceColumns::NoteId);
    f->subNoteId = st.columnText(FragranceColumns::SubNoteId);
    f->salesbites = st.columnText(FragranceColumns::Salesbites);
    f->country = st.columnText(FragranceColumns::Country);
    f->month = st.columnInt32(FragranceColumns::Month);
    f->year = st.columnInt64(FragranceColumns::Year);
    f->xLargeImage = st.columnText(FragranceColumns::XLargeImage);
    f->largeImage = st.columnText(FragranceColumns::LargeImage);
    f->mediumImage = st.columnText(FragranceColumns::MediumImage);
    f->smallImage = st.columnText(FragranceColumns::SmallImage);
    f->engSearch = st.columnText(FragranceColumns::EngSearch);
    f->showNotes = st.columnFlag(FragranceColumns::ShowNotes);
    f->storyId = st.columnInt32(FragranceColumns::StoryId);
    f->limited = st.columnInt32(FragranceColumns::Limited);
    f->discontinued = st.columnInt32(FragranceColumns::Discontinued);
    f->lastModifiedOn = st.columnDate(FragranceColumns::LastModified);
    f->stocked = st.columnFlag(FragranceColumns::Stocked);
    f->externalProductId = st.columnText(FragranceColumns::ExternalProductId);
    // Built from the statement because the optional columns depend on the table behind it. Where
    // `new` and `online_only` are absent, both flags keep the values a fresh Fragrance has.
    const FragranceColumns columns(st);
    if (columns.hasNewAndOnlineOnly()) {
        f->newFragrance = st.columnFlag(FragranceColumns::New);
        f->onlineOnly = st.columnFlag(FragranceColumns::OnlineOnly);
    }

    // Only the translation the language selects is read: the search builds
    // every row of a list on each keystroke.
    switch (LanguageUtil::columnForLanguage(language)) {
    case LanguageUtil::Column::French:
        f->name = st.columnText(FragranceColumns::FrName);
        break;
    case LanguageUtil::Column::Dutch:
        f->name = st.columnText(FragranceColumns::NlName);
        break;
    case LanguageUtil::Column::German:
        // Without this check a joined row could yield a column of the next table as the German
        // name.
        if (columns.hasGermanName()) {
            f->name = st.columnText(FragranceColumns::DeName);
        }
        break;
    case LanguageUtil::Column::Base:
        break;
    }
    // Covers the base language, a German request on a table without that column, and a translation
    // read as null. The test is for null, not for empty, so a name that is empty but not null
    // stays as it is. It relies on `safeName` having been read above.
    if (f->name.isNull()) {
        f->name = f->safeName;
    }
    return f;
}

}  // namespace kivo
