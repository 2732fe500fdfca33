#include "store/FamilyManager.h"

namespace kivo {

FamilyPtr FamilyManager::findFamily(qint64 familyId, const QString& language)
{
    // A row of id, name, family_group, then (3) unread, fr_name, nl_name,
    // de_name (4 to 6), last_modified (7).
    const SkipColumn skip;
    return lookup(0, "select * from family where id = ?", &Family::familyId, familyId,
                  RowLayout<Family>{skip, &Family::safeName, &Family::familyGroup, skip, skip, skip, skip,
                                    &Family::lastModifiedOn}
                      .withTranslation(&Family::familyName, language, {1, 4, 5, 6}));
}

}  // namespace kivo
