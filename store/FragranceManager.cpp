#include "store/FragranceManager.h"

#include "store/BrandManager.h"
#include "store/ManagerUtil.h"

namespace kivo {

namespace {

enum Slot {
    kFind,
    kFamily,
    kBrand,
    kNote,
    kStyle,
    kAllStocked,
    kEpos,
    // The search statement depends on the search language: this slot and the
    // three after it hold one language each (see languageStatement).
    kSearch,
};

}  // namespace

FragrancePtr FragranceManager::createFragrance(const Statement& statement, const QString& language)
{
    BrandManager::Lookup brands;
    return createFragrance(statement, language, brands);
}

FragrancePtr FragranceManager::createFragrance(const Statement& statement, const QString& language,
                                               BrandManager::Lookup& brands)
{
    FragrancePtr fragrance = ManagerUtil::fillFragrance(statement, language);
    fragrance->brand = brands.findBrand(fragrance->brandId);
    return fragrance;
}

QList<FragrancePtr> FragranceManager::createFragrances(Statement& statement, const QString& language)
{
    QList<FragrancePtr> result;
    BrandManager::Lookup brands;
    while (statement.step()) {
        result.append(createFragrance(statement, language, brands));
    }
    return result;
}

FragrancePtr FragranceManager::findFragrance(qint64 fragranceId, const QString& language)
{
    Statement st = statement(kFind, "select f.* from fragrance f where f.id = ?");
    st.bindInt32(1, fragranceId);
    FragrancePtr found;
    BrandManager::Lookup brands;
    while (st.step()) {
        found = createFragrance(st, language, brands);
    }
    return found;
}

QList<FragrancePtr> FragranceManager::findFragrancesForFamily(const Family& family, const QString& language)
{
    return readFor(kFamily,
                   "select f.* from fragrance f, family_recommendation fr where fr.family_id = ? and "
                   "fr.fragrance_id = f.id and f.stocked = 1 order by fr.priority asc, f.name",
                   family.familyId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForBrand(const Brand& brand, const QString& language)
{
    return readFor(kBrand, "select f.* from fragrance f where f.brand_id = ? and f.stocked = 1 order by f.name",
                   brand.brandId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForNote(const Note& note, const QString& language)
{
    return readFor(kNote, "select f.* from fragrance f where f.note_id = ? and f.stocked = 1 order by f.name",
                   note.noteId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForFragranceStyle(const FragranceStyle& style,
                                                                     const QString& language)
{
    return readFor(kStyle,
                   "select f.* from fragrance f, style_recommendation sr where sr.style_id = ? and "
                   "sr.fragrance_id = f.id and f.stocked = 1 order by sr.priority asc, f.name",
                   style.styleId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForSearchTerm(const QString& searchTerm, const QString& language)
{
    // The stored choice wins: a screen that passes a stale code still gets
    // results in the language the customer sees.
    Q_UNUSED(language);
    return searchInUserLanguage(
        kSearch,
        {"select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.name",
         "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.fr_name",
         "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.nl_name",
         "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.de_name"},
        containing(searchTerm.toUpper()), [this](Statement& st) {
            const QString language = searchLanguage();
            QList<FragrancePtr> result;
            BrandManager::Lookup brands;
            while (st.step()) {
                FragrancePtr fragrance = createFragrance(st, language, brands);
                if (!fragrance->name.isNull()) {
                    result.append(std::move(fragrance));
                }
            }
            return result;
        });
}

QList<FragrancePtr> FragranceManager::allFragrancesForLanguage(const QString& language)
{
    Statement st = statement(kAllStocked, "select f.* from fragrance f where stocked = 1 ");
    return createFragrances(st, language);
}

QList<FragrancePtr> FragranceManager::findFragrancesForEpos(const QString& code, const QString& language)
{
    return readFor(kEpos, "select f.* from fragrance f where f.external_product_id like ?001  order by f.name",
                   code.toUpper() + QStringLiteral("%"), fragranceRows(language));
}

}  // namespace kivo
