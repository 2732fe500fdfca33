#pragma once

#include "store/QueryService.h"
#include "store/Records.h"
#include "store/RowLayout.h"

#include <QList>

#include <memory>

namespace kivo {

// The statements and the row of a link table whose rows join one fragrance
// to one record of another kind (a perfumer, a supplier, a bottle designer):
// the two ids and last_modified.
template <typename Link>
struct FragranceLinkTable {
    // The link's field for the other record's id.
    qint64 Link::*otherId;
    // A whole row of the table ("select *"), in the table's column order.
    RowLayout<Link> row;
    // last_modified of the link of one fragrance (first parameter) and one
    // other record (second parameter).
    const char* findSql;
    // Whole rows of one fragrance.
    const char* forFragranceSql;
    // Whole rows of one other record.
    const char* forOtherSql;
    // Deletes every row.
    const char* deleteAllSql;
};

// The one reader of such link tables. Each link service derives from it with
// its own table and keeps its own names for the two list operations
// (findForPerfumer, findBySupplier, ...), which call linksForFragrance and
// linksForOther.
//
// Threads: as QueryService.
template <typename Service, typename Link>
class FragranceLinkService : public QueryServiceOf<Service> {
public:
    using LinkPtr = std::shared_ptr<Link>;

    // The link of one fragrance and one record of the other kind; null when
    // absent.
    LinkPtr find(qint64 fragranceId, qint64 otherId)
    {
        Statement st = this->statement(kFind, table_.findSql);
        st.bindInt32(1, fragranceId);
        st.bindInt32(2, otherId);
        return RowLayout<Link>{&Link::lastModifiedOn}.readLast(
            st, knownRecord(&Link::fragranceId, fragranceId, table_.otherId, otherId));
    }

    // Deletes every link.
    void deleteAll() { this->execute(kDeleteAll, table_.deleteAllSql); }

protected:
    // `table` outlives the service (each service passes a constant of its own).
    explicit FragranceLinkService(const FragranceLinkTable<Link>& table) : table_(table) {}

    // The links of a fragrance, in row order.
    QList<LinkPtr> linksForFragrance(const Fragrance& fragrance)
    {
        return this->rowsFor(kForFragrance, table_.forFragranceSql, fragrance.fragranceId, table_.row);
    }

    // The links of the other record with this id, in row order.
    QList<LinkPtr> linksForOther(qint64 otherId)
    {
        return this->rowsFor(kForOther, table_.forOtherSql, otherId, table_.row);
    }

private:
    enum Slot { kFind, kForFragrance, kForOther, kDeleteAll };

    const FragranceLinkTable<Link>& table_;
};

}  // namespace kivo
