#include "store/GenderManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache GenderManager::cache_;

GenderManager::GenderManager() : QueryService(cache_) {}

GenderPtr GenderManager::findGender(qint64 genderId)
{
    Statement st = statement(kFind, "select * from gender where id = ?");
    st.bindInt32(1, genderId);
    return RowLayout<Gender>{SkipColumn{}, &Gender::genderName, &Gender::lastModifiedOn}.readLast(
        st, knownRecord(&Gender::genderId, genderId));
}

}  // namespace kivo
