#include "store/GenderManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache GenderManager::cache_;

GenderManager::GenderManager() : QueryService(cache_) {}

GenderPtr GenderManager::findGender(qint64 genderId)
{
    Statement st = statement(kFind, "select * from gender where id = ?");
    st.bindInt(1, genderId);
    GenderPtr found;
    while (st.step()) {
        found = std::make_shared<Gender>();
        found->genderId = genderId;
        found->genderName = st.columnText(1);
        found->lastModifiedOn = st.columnDate(2);
    }
    return found;
}

}  // namespace kivo
