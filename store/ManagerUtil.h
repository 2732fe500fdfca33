#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

class ManagerUtil {
public:
    // A Brand from the 18 columns start .. start+17 of the current row, in the
    // brand table's order: id, name, the twelve flags, owner_id, last_modified,
    // eng_search, consolidated_brand_id.
    static BrandPtr createBrand(const Statement& statement, int startColumn);

    // A Fragrance from the current row, which starts with the fragrance
    // table's columns: columns 0 to 28 (19 skipped); `new` and `online_only`
    // only when the row has more than 30 columns, the German name only when it
    // has 32 or more (columns of other tables after the fragrance's are not
    // counted); `name` in `language`, falling back to the base name.
    // The brand record is left for the caller (FragranceManager looks it up).
    static FragrancePtr fillFragrance(const Statement& statement, const QString& language);
};

}  // namespace kivo
