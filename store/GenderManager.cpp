/*
 * Reads one gender by id; the row's first column is skipped, the caller's id standing in.
 */
#include "store/GenderManager.h"

namespace kivo {

GenderPtr GenderManager::findGender(qint64 genderId)
{
    return lookup(0, "select * from gender where id = ?", &Gender::genderId, genderId,
                  {SkipColumn{}, &Gender::genderName, &Gender::lastModifiedOn});
}

}  // namespace kivo
