/*
 * Reads and clears the table that ties fragrances to accords, each tie qualified by an accord
 * type. The list queries differ only in the column they filter on and share kLinkRow, which maps
 * the selected columns to record members by position. The single lookup selects just the columns
 * its caller does not already know.
 */
#include "store/AccordFragranceLinkManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {

// One slot for each SQL text here; every query passes its own.
enum Slot { kFind, kForFragrance, kForAccord, kForAccordType, kDeleteAll };

using Link = AccordFragranceLink;

// A whole row: fragrance_id, accord_id, accord_type_id, dominant,
// impressions, last_modified, note_consolidated_id.
const RowLayout<Link> kLinkRow{&Link::fragranceId, &Link::accordId,       &Link::accordTypeId,      &Link::dominant,
                               &Link::impressions, &Link::lastModifiedOn, &Link::noteConsolidatedId};

}  // namespace

AccordFragranceLinkPtr AccordFragranceLinkManager::find(qint64 fragranceId, qint64 accordId, qint64 accordTypeId)
{
    // The three ids are left out of the select because the caller supplies them; knownRecord()
    // below puts them into the record.
    Statement st = statement(kFind,
                             "select dominant, impressions, last_modified, note_consolidated_id from "
                             "accord_fragrance_link where fragrance_id = ? and accord_id = ? and accord_type_id = ?");
    st.bindInt32(1, fragranceId);
    st.bindInt32(2, accordId);
    st.bindInt32(3, accordTypeId);
    // The members stand in the order of the select above. A column added to one must be added to
    // the other at the same place.
    const RowLayout<Link> row{&Link::dominant, &Link::impressions, &Link::lastModifiedOn, &Link::noteConsolidatedId};
    return row.readLast(
        st, knownRecord(&Link::fragranceId, fragranceId, &Link::accordId, accordId, &Link::accordTypeId, accordTypeId));
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    // The columns are named in the order of kLinkRow, as in the two queries below. Without an
    // "order by", the sequence is whatever the database yields.
    return rowsFor(kForFragrance,
                   "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from accord_fragrance_link where fragrance_id = ?",
                   fragrance.fragranceId, kLinkRow);
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findForAccord(const Accord& accord)
{
    return rowsFor(kForAccord,
                   "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from accord_fragrance_link where accord_id = ?",
                   accord.accordId, kLinkRow);
}

QList<AccordFragranceLinkPtr> AccordFragranceLinkManager::findAccordType(const AccordType& accordType)
{
    // Selects the links of the given accord type, as the operation's name says
    // (matching a type id against accord ids would mix unrelated numbers).
    return rowsFor(kForAccordType,
                   "select fragrance_id, accord_id, accord_type_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from accord_fragrance_link where accord_type_id = ?",
                   accordType.accordTypeId, kLinkRow);
}

void AccordFragranceLinkManager::deleteAll()
{
    // There is no condition: this empties the table but leaves the table itself in place.
    execute(kDeleteAll, "delete from accord_fragrance_link");
}

}  // namespace kivo
