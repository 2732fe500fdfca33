#include "store/FamilyManager.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

FamilyPtr FamilyManager::findFamily(qint64 familyId, const QString& language)
{
    Statement st = statement(kFind, "select * from family where id = ?");
    st.bindInt32(1, familyId);
    FamilyPtr found;
    while (st.step()) {
        found = std::make_shared<Family>();
        found->familyId = familyId;
        found->safeName = st.columnText(1);
        found->familyGroup = st.columnText(2);
        found->familyName =
            LanguageUtil::chooseText(language, found->safeName, st.columnText(4), st.columnText(5), st.columnText(6));
        found->lastModifiedOn = st.columnDate(7);
    }
    return found;
}

}  // namespace kivo
