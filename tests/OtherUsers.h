#pragma once

// Users other than the one running the tests, for what one user may do to another's files. Made
// from numbers no account on the machine has: root can become any of them, and none of them is
// root, so a refusal holds. Without root there is no way to be them, and the test says so.

#include <QString>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace users {

constexpr uid_t kOwner = 61001;      // the owner of the file that is another user's
constexpr uid_t kRunner = 61002;     // the user who runs the program
constexpr gid_t kOtherGroup = 61003; // a group the runner is not in

inline bool canBecomeOthers() {
    return ::geteuid() == 0;
}

inline const char* whyNot() {
    return "acting as other users needs root, which can take on their numbers";
}

// In a forked child, before it runs anything: the user alone, no groups but its own. False when
// the child is still privileged.
inline bool become(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
           ::geteuid() == uid && ::setuid(0) != 0;
}

} // namespace users
