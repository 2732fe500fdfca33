/*
 * Looks up accords by id, exact name or part of a name, and follows the link table from an accord
 * to its fragrances. Accord rows are read through kAccordRow, fragrance rows through the reader
 * that FragranceManager supplies.
 */
#include "store/AccordManager.h"

#include "store/RowLayout.h"

#include "platform/core/LanguageUtil.h"
#include "store/FragranceManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kSearch, kByName, kFragrances };

// A row of id, name, last_modified, note_consolidated_id.
const RowLayout<Accord> kAccordRow{&Accord::accordId, &Accord::name, &Accord::lastModifiedOn,
                                   &Accord::noteConsolidatedId};

}  // namespace

AccordPtr AccordManager::findAccord(qint64 accordId)
{
    return lookup(kFind, "select name, last_modified, note_consolidated_id from accord where id = ?", &Accord::accordId,
                  accordId, {&Accord::name, &Accord::lastModifiedOn, &Accord::noteConsolidatedId});
}

QList<AccordPtr> AccordManager::findAccordsForSearchTerm(const QString& term)
{
    // Both sides are compared in upper case, so "wood" finds "Sandalwood".
    return rowsFor(kSearch,
                   "select id, name, last_modified, note_consolidated_id         from accord where "
                   "upper(name) like ?001 order by name",
                   containing(term.toUpper()), kAccordRow);
}

AccordPtr AccordManager::findAccordByName(const QString& name)
{
    // Should several accords bear the same name, the last row read wins.
    return lastRowFor(kByName, "select id, name, last_modified, note_consolidated_id         from accord where name = ?",
                      name, kAccordRow);
}

QList<FragrancePtr> AccordManager::findFragrancesForAccord(const Accord& accord)
{
    const QString language = LanguageUtil::userLanguage();
    // There is one row for each link, without "distinct": a fragrance tied to the accord under two
    // accord types is listed twice.
    return readFor(kFragrances,
                   "select f.* from accord_fragrance_link afl,         fragrance f where afl.accord_id = ? "
                   "and afl.fragrance_id = f.id",
                   accord.accordId, FragranceManager::fragranceRows(language));
}

}  // namespace kivo
