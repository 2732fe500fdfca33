/*
 * Reads and stamps the catalogue's metadata, each query under its own statement slot.
 */
#include "store/DataUpdateManager.h"

#include <QDateTime>

namespace kivo {

namespace {
enum Slot { kLastUpdate, kStamp, kCreated };
}

Date DataUpdateManager::lastUpdateDate()
{
    Statement st = statement(kLastUpdate, "select * from data_update");
    if (st.step()) {
        // Columns count from 0, so this is the table's second; reordering the schema would break
        // it.
        return st.columnDate(1);
    }
    return std::nullopt;
}

void DataUpdateManager::stampData()
{
    Statement st = statement(kStamp, "update data_update set last_update = ?");
    // Milliseconds become fractional seconds: 1500 is bound as 1.5. Parameters count from 1.
    st.bindDouble(1, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    st.step();
}

QString DataUpdateManager::dbCreatedDate()
{
    Statement st = statement(kCreated, "select createdon from client_profile");
    if (st.step()) {
        return st.columnText(0);
    }
    return {};
}

}  // namespace kivo
