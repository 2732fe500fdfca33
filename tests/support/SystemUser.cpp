/*
 * Resolves a user name to its numeric ids, copied out so that nothing returned points into the
 * local buffer of texts.
 */
#include "tests/support/SystemUser.h"

#include <pwd.h>

#include <vector>

namespace kivo::test {

std::optional<SystemUser> systemUser(const char* name)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> texts(16384);
    if (::getpwnam_r(name, &entry, texts.data(), texts.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return SystemUser{found->pw_uid, found->pw_gid};
}

}  // namespace kivo::test
