#include "store/AccordManager.h"

#include "platform/core/LanguageUtil.h"
#include "store/FragranceManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kSearch, kByName, kFragrances };

// A row of id, name, last_modified, note_consolidated_id.
AccordPtr accordFromRow(const Statement& st)
{
    auto accord = std::make_shared<Accord>();
    accord->accordId = st.columnInt(0);
    accord->name = st.columnText(1);
    accord->lastModifiedOn = st.columnDate(2);
    accord->noteConsolidatedId = st.columnInt(3);
    return accord;
}

}  // namespace

StatementCache AccordManager::cache_;

AccordManager::AccordManager() : QueryService(cache_) {}

AccordPtr AccordManager::findAccord(qint64 accordId)
{
    Statement st = statement(kFind, "select name, last_modified, note_consolidated_id from accord where id = ?");
    st.bindInt(1, accordId);
    AccordPtr found;
    while (st.step()) {
        found = std::make_shared<Accord>();
        found->accordId = accordId;
        found->name = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
        found->noteConsolidatedId = st.columnInt(2);
    }
    return found;
}

QList<AccordPtr> AccordManager::findAccordsForSearchTerm(const QString& term)
{
    Statement st = statement(kSearch,
                             "select id, name, last_modified, note_consolidated_id         from accord where "
                             "upper(name) like ?001 order by name");
    st.bindText(1, QStringLiteral("%") + term.toUpper() + QStringLiteral("%"));
    QList<AccordPtr> result;
    while (st.step()) {
        result.append(accordFromRow(st));
    }
    return result;
}

AccordPtr AccordManager::findAccordByName(const QString& name)
{
    Statement st = statement(kByName, "select id, name, last_modified, note_consolidated_id         from accord where name = ?");
    st.bindText(1, name);
    AccordPtr found;
    while (st.step()) {
        found = accordFromRow(st);
    }
    return found;
}

QList<FragrancePtr> AccordManager::findFragrancesForAccord(const Accord& accord)
{
    const QString language = LanguageUtil::userLanguage();
    Statement st = statement(kFragrances,
                             "select f.* from accord_fragrance_link afl,         fragrance f where afl.accord_id = ? "
                             "and afl.fragrance_id = f.id");
    st.bindInt(1, accord.accordId);
    return FragranceManager::createFragrances(st, language);
}

}  // namespace kivo
