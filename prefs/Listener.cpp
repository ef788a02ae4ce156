// Change listener: one low-priority thread per set polls the set file's modification time.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "SetTransaction.h"

#include <Errors.h>
#include <OS.h>

#include <sys/stat.h>

namespace {

// The current poll period; other code may change the exported global at any time.
bigtime_t
poll_interval()
{
	return __atomic_load_n(&POLL_INTERVAL, __ATOMIC_RELAXED);
}

// Which file the set's path names and when it was last written, to the nanosecond: a save
// within the second of the one seen last, and a file replaced by another, both differ.
struct file_version {
	dev_t device;
	ino_t inode;
	timespec modified;
};

bool
look_up(const PrefSet* set, file_version* version)
{
	struct stat info;
	if (stat(set->path, &info) != 0)
		return false;
	*version = {info.st_dev, info.st_ino, info.st_mtim};
	return true;
}

bool
same_version(const file_version& a, const file_version& b)
{
	return a.device == b.device && a.inode == b.inode
		&& a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

status_t
start_listening(PrefSet* set, PrefListenFunc func, void* cookie)
{
	if (set == NULL || func == NULL)
		return B_BAD_VALUE;

	// Creates the file if missing, so the thread has something to look at from the start;
	// waits for other transactions on it before the registry lock is taken.
	return with_set_transaction(set, kWaitForTransactions, [&](PrefTransaction*) {
		if (set->listening.load() == 1)
			stop_listener(set);

		set->listenCookie = cookie;
		sem_id sem = create_sem(0, "prefs listen sem");
		if (sem < B_OK)
			return sem;
		thread_id thread = spawn_thread(pref_listen_func, "pref listen func", B_LOW_PRIORITY,
			set);
		if (thread < B_OK) {
			delete_sem(sem);
			return thread;
		}
		set->listenSem = sem;
		set->listenThread = thread;
		set->listenFunc = func;
		set->listening.store(1);
		return resume_thread(thread);
	});
}

}	// namespace

status_t
PREFListen(PrefSet* set, PrefListenFunc func, void* cookie)
{
	return serve(&LibprefsEntries::PREFListen, start_listening, set, func, cookie);
}

void
stop_listener(PrefSet* set)
{
	set->listening.store(0);
	// Ends the thread's current wait at once instead of at the end of the period.
	release_sem(set->listenSem);
	status_t exitValue;
	wait_for_thread(set->listenThread, &exitValue);
	delete_sem(set->listenSem);
}

int32
pref_listen_func(void* data)
{
	PrefSet* set = static_cast<PrefSet*>(data);

	file_version baseline;
	if (!look_up(set, &baseline))
		return B_OK;

	while (true) {
		// Anything but a timeout means the listener is being stopped or its sem is gone.
		if (acquire_sem_etc(set->listenSem, 1, B_RELATIVE_TIMEOUT, poll_interval())
				!= B_TIMED_OUT)
			break;
		if (set->listening.load() == 0)
			break;
		file_version now;
		if (!look_up(set, &now))
			break;
		if (same_version(now, baseline))
			continue;

		set->listenFunc(set, set->listenCookie);

		// What the callback itself changed is not reported again.
		if (!look_up(set, &baseline))
			break;
	}
	return B_OK;
}
