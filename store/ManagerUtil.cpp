#include "store/ManagerUtil.h"

#include "platform/core/LanguageUtil.h"

#include <sqlite3.h>

namespace kivo {

namespace {

// The number of fragrance columns at the start of the row. A row of up to 32
// columns is taken whole. A longer row may carry other tables' columns after
// the fragrance's (the brand columns of "select f.*, b.*"): those are not
// counted, or on a catalogue without new, online_only or de_name they would be
// read as those. A row with no column of the fragrance table is taken whole.
int fragranceColumnCount(const Statement& st)
{
    const int columns = st.columnCount();
    if (columns <= 32) {
        return columns;
    }
    for (int last = columns - 1; last >= 0; --last) {
        const char* table = sqlite3_column_table_name(st.handle(), last);
        if (table != nullptr && qstricmp(table, "fragrance") == 0) {
            return last + 1;
        }
    }
    return columns;
}

}  // namespace

BrandPtr ManagerUtil::createBrand(const Statement& st, int n)
{
    auto brand = std::make_shared<Brand>();
    brand->brandId = st.columnInt(n);
    brand->brandName = st.columnText(n + 1);
    brand->niche = st.columnFlag(n + 2);
    brand->selective = st.columnFlag(n + 3);
    brand->mass = st.columnFlag(n + 4);
    brand->masstige = st.columnFlag(n + 5);
    brand->directRetail = st.columnFlag(n + 6);
    brand->artist = st.columnFlag(n + 7);
    brand->automobile = st.columnFlag(n + 8);
    brand->celebrity = st.columnFlag(n + 9);
    brand->fashionDesigner = st.columnFlag(n + 10);
    brand->fashionRetailer = st.columnFlag(n + 11);
    brand->luxury = st.columnFlag(n + 12);
    brand->sporty = st.columnFlag(n + 13);
    brand->ownerId = st.columnInt(n + 14);
    brand->lastModifiedOn = st.columnDate(n + 15);
    brand->engSearch = st.columnText(n + 16);
    brand->consolidatedBrandId = st.columnInt(n + 17);
    return brand;
}

FragrancePtr ManagerUtil::fillFragrance(const Statement& st, const QString& language)
{
    auto f = std::make_shared<Fragrance>();
    f->fragranceId = st.columnInt(0);
    f->safeName = st.columnText(1);
    f->phonetic = st.columnText(2);
    f->brandId = st.columnInt(3);
    f->brandName = st.columnText(4);
    f->genderId = st.columnInt(5);
    f->familyId = st.columnInt(6);
    f->subFamilyId = st.columnInt(7);
    f->noteId = st.columnInt(8);
    f->subNoteId = st.columnText(9);
    f->salesbites = st.columnText(10);
    f->country = st.columnText(11);
    f->month = st.columnInt(12);
    f->year = st.columnInt(13);
    f->xLargeImage = st.columnText(14);
    f->largeImage = st.columnText(15);
    f->mediumImage = st.columnText(16);
    f->smallImage = st.columnText(17);
    f->engSearch = st.columnText(18);
    f->showNotes = st.columnFlag(20);
    f->storyId = st.columnInt(21);
    f->limited = st.columnInt(22);
    f->discontinued = st.columnInt(23);
    f->lastModifiedOn = st.columnDate(24);
    f->stocked = st.columnFlag(25);
    f->externalProductId = st.columnText(26);
    const int columns = fragranceColumnCount(st);
    const bool hasGerman = columns > 31;
    if (columns > 30) {
        f->newFragrance = st.columnFlag(29);
        f->onlineOnly = st.columnFlag(30);
    }

    // Only the translation the language selects is read: the search builds
    // every row of a list on each keystroke.
    switch (LanguageUtil::columnForLanguage(language)) {
    case LanguageUtil::Column::French:
        f->name = st.columnText(27);
        break;
    case LanguageUtil::Column::Dutch:
        f->name = st.columnText(28);
        break;
    case LanguageUtil::Column::German:
        if (hasGerman) {
            f->name = st.columnText(31);
        }
        break;
    case LanguageUtil::Column::Base:
        break;
    }
    if (f->name.isNull()) {
        f->name = f->safeName;
    }
    return f;
}

}  // namespace kivo
