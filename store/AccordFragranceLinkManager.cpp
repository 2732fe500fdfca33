#include "store/AccordFragranceLinkManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kForFragrance, kForAccord, kForAccordType, kDeleteAll };

// A row of fragrance_id, accord_id, accord_type_id, dominant, impressions,
// last_modified, note_consolidated_id.
QList<AccordFragranceLinkPtr> linksFromRows(Statement& st)
{
    QList<AccordFragranceLinkPtr> result;
    while (st.step()) {
        auto link = std::make_shared<AccordFragranceLink>();
        link->fragranceId = st.columnInt(0);
        link->accordId = st.columnInt(1);
        link->accordTypeId = st.columnInt(2);
        link->dominant = st.columnFlag(3);
        link->impressions = st.columnFlag(4);
        link->lastModifiedOn = st.columnDate(5);
        link->noteConsolidatedId = st.columnInt(6);
        result.append(std::move(link));
    }
    return result;
}

}  // namespace

StatementCache AccordFragranceLinkManager::cache_;

AccordFragranceLinkManager::AccordFragranceLinkManager() : QueryService(cache_) {}

AccordFragranceLinkPtr AccordFragranceLinkManager::find(qint64 fragranceId, qint64 accordId, qint64 accordTypeId)
{
    Statement st = statement(kFind,
                             "select dominant, impressions, last_modified, note_consolidated_id from "
                             "accord_fragrance_link where fragrance_id = ? and accord_id = ? and accord_type_id = ?");
    st.bindInt(1, fragranceId);
    st.bindInt(2, accordId);
    st.bindInt(3, accordTypeId);
    AccordFragranceLinkPtr found;
    while (st.step()) {
        found = std::make_shared<AccordFragranceLink>();
        found->fragranceId = fragranceId;
        found->accordId = accordId;
        found->accordTypeId = accordTypeId;
        found->dominant = st.columnFlag(0);
        found->impressions = st.columnFlag(1);
        found->lastModifiedOn = st.columnDate(2);
        found->noteConsolidatedId = st.columnInt(3);
    }
    return found;
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kForFragrance,
                             "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from accord_fragrance_link where fragrance_id = ?");
    st.bindInt(1, fragrance.fragranceId);
    return linksFromRows(st);
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findForAccord(const Accord& accord)
{
    Statement st = statement(kForAccord,
                             "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from accord_fragrance_link where accord_id = ?");
    st.bindInt(1, accord.accordId);
    return linksFromRows(st);
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findAccordType(const AccordType& accordType)
{
    // Selects the links of the given accord type, as the operation's name says
    // (matching a type id against accord ids would mix unrelated numbers).
    Statement st = statement(kForAccordType,
                             "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from accord_fragrance_link where accord_type_id = ?");
    st.bindInt(1, accordType.accordTypeId);
    return linksFromRows(st);
}

void AccordFragranceLinkManager::deleteAll()
{
    Statement st = statement(kDeleteAll, "delete from accord_fragrance_link");
    st.step();
}

}  // namespace kivo
