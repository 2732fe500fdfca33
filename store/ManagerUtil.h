#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

class ManagerUtil {
public:
    // A Brand from the BrandColumns::Count columns from `startColumn` of the
    // current row, in the brand table's order (BrandColumns).
    static BrandPtr createBrand(const Statement& statement, int startColumn);

    // A Fragrance from the current row, which starts with the fragrance
    // table's columns (FragranceColumns; brand_search is not read): `new`,
    // `online_only` and the German name only where the table has them;
    // `name` in `language`, falling back to the base name.
    // The brand record is left for the caller (FragranceManager looks it up).
    static FragrancePtr fillFragrance(const Statement& statement, const QString& language);
};

}  // namespace kivo
