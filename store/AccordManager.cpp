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
    return lookup(kFind, "select name, last_modified, note_consolidated_id from accord where id = ?", &Accord::accordId, accordId,
                  {&Accord::name, &Accord::lastModifiedOn, &Accord::noteConsolidatedId});
}

QList<AccordPtr> AccordManager::findAccordsForSearchTerm(const QString& term)
{
    Statement st = statement(kSearch,
                             "select id, name, last_modified, note_consolidated_id         from accord where "
                             "upper(name) like ?001 order by name");
    st.bindText(1, QStringLiteral("%") + term.toUpper() + QStringLiteral("%"));
    return kAccordRow.readAll(st);
}

AccordPtr AccordManager::findAccordByName(const QString& name)
{
    Statement st = statement(kByName, "select id, name, last_modified, note_consolidated_id         from accord where name = ?");
    st.bindText(1, name);
    return kAccordRow.readLast(st);
}

QList<FragrancePtr> AccordManager::findFragrancesForAccord(const Accord& accord)
{
    const QString language = LanguageUtil::userLanguage();
    Statement st = statement(kFragrances,
                             "select f.* from accord_fragrance_link afl,         fragrance f where afl.accord_id = ? "
                             "and afl.fragrance_id = f.id");
    st.bindInt32(1, accord.accordId);
    return FragranceManager::createFragrances(st, language);
}

}  // namespace kivo
