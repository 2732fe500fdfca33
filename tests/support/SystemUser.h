#pragma once

#include <sys/types.h>

#include <optional>

namespace kivo::test {

// The ids of a system user (postfix, nobody) that a private server runs as.
struct SystemUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user named `name`, or none when the system has no such user. Read with
// getpwnam_r, since a test's servers may look users up on several threads.
std::optional<SystemUser> systemUser(const char* name);

}  // namespace kivo::test
