#pragma once

#include "store/QueryService.h"

namespace kivo {

// The catalogue's metadata: its last update and its creation date.
class DataUpdateManager : public QueryServiceOf<DataUpdateManager> {
public:
    // Column 1 of the first data_update row, as seconds since 1970 (UTC); none
    // when the table has no row.
    Date lastUpdateDate();
    // Stores the current time in every row's last_update.
    void stampData();
    // The text of client_profile.createdon of the first row; null when none.
    QString dbCreatedDate();
};

}  // namespace kivo
