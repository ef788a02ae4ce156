// Parts of a test run as another user: a test running as root switches a forked child to
// an unprivileged uid; tests that need two users are skipped otherwise.
#ifndef OTHER_USER_H
#define OTHER_USER_H

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// "nobody", and a uid that no account uses.
const uid_t kAttacker = 65534;
const uid_t kVictim = 64123;

inline bool
running_as_root()
{
	return geteuid() == 0;
}

// In a forked child: becomes 'uid' with the group of the same number and no other groups.
inline bool
become_user(uid_t uid, gid_t gid)
{
	return setgroups(0, NULL) == 0 && setresgid(gid, gid, gid) == 0
		&& setresuid(uid, uid, uid) == 0;
}

inline bool
become_user(uid_t uid)
{
	return become_user(uid, uid);
}

#endif
