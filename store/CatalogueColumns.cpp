/*
 * Finds where the fragrance columns of a result row end by looking at the table each column comes
 * from.
 */
#include "store/CatalogueColumns.h"

#include "store/Statement.h"

namespace kivo {

FragranceColumns::FragranceColumns(const Statement& row) : count_(row.columnCount())
{
    if (count_ <= Count) {
        return;
    }
    // With 29 fragrance and 18 brand columns, the scan goes down from 46, stops at 28 and sets
    // count_ to 29.
    for (int last = count_ - 1; last >= 0; --last) {
        const char* table = row.columnTableName(last);
        if (table != nullptr && qstricmp(table, "fragrance") == 0) {
            count_ = last + 1;
            return;
        }
    }
}

}  // namespace kivo
