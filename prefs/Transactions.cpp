// Transactions: a set's file opened, and its lock taken against every other opening of the
// lock, in this process or another.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"

#include <NodeLock.h>
#include <OS.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

std::atomic<void (*)(PrefSet* set, lock_step step)> gLockHook{NULL};

namespace {

// How often the directories above a set file are made again for one transaction.
const int kDirectoryAttempts = 100;

// Threads and processes that collide draw different pauses: 10 to 75.5 milliseconds.
void
back_off()
{
	snooze((rand() & 0x7fff) + (find_thread(NULL) & 0x7fff) + 10000);
}

void
report_step(PrefSet* set, lock_step step)
{
	if (void (*hook)(PrefSet*, lock_step) = gLockHook.load(std::memory_order_relaxed))
		hook(set, step);
}

// A lock of byte 0 of the lock file, apart from the lock itself (fcntl's locks and flock's
// do not meet): who holds it is the next to take the lock.
status_t
set_turn(int fd, short type, bool wait)
{
	struct flock range = {};
	range.l_type = type;
	range.l_whence = SEEK_SET;
	range.l_start = 0;
	range.l_len = 1;
	while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
		if (errno != EINTR)
			return errno == EAGAIN || errno == EACCES ? B_BUSY : status_from_errno(errno);
	}
	return B_OK;
}

// Takes the lock of the lock file open at fd, in turn with those who wait for it already.
// Waiters are woken all at once when the lock comes free, and whoever runs first takes it:
// most often the one that just let it go, which would keep the others out for as long as
// it goes on. So waiters take a turn first, which the next in line holds while it waits for
// the lock itself: the one that let go waits for a turn too, and a turn goes to one of those
// that waited.
status_t
take_lock(PrefSet* set, int fd)
{
	bool reported = false;
	status_t status = set_turn(fd, F_WRLCK, false);
	if (status == B_BUSY) {
		report_step(set, kLockBusy);
		reported = true;
		status = set_turn(fd, F_WRLCK, true);
	}
	if (status != B_OK)
		return status;
	status = _klock_node_(fd);
	if (status == B_BUSY || status == B_INTERRUPTED) {
		if (!reported)
			report_step(set, kLockBusy);
		status = lock_node_waiting(fd);
	}
	set_turn(fd, F_UNLCK, false);
	return status;
}

// Joins the set's recorded transaction when 'join' accepts it; gTransSem is held.
bool
join_recorded(PrefSet* set, PrefTransaction* held, bool joinRecorded,
	PrefTransaction** transaction)
{
	PrefTransaction* recorded = set->transaction;
	if (recorded == NULL || (recorded != held && !joinRecorded))
		return false;
	recorded->refCount++;
	*transaction = recorded;
	return true;
}

void
close_files(int fd, int lockFd)
{
	close(fd);
	if (lockFd >= 0)
		close(lockFd);
}

// Opens the set's file and takes its lock (none for a process that may only read it), on
// the files the set's paths name once the lock is taken.
status_t
open_and_lock(PrefSet* set, file_creation creation, int* fd, int* lockFd)
{
	int directoriesMade = 0;
	while (true) {
		bool made;
		int directory = -1;
		const char* name;
		status_t status = open_set_file(set, creation, fd, &made);
		if (status == B_OK) {
			report_step(set, kLockOpened);
			status = open_set_directory(set, &directory, &name);
			if (status == B_OK)
				status = open_set_lock(set, *fd, directory, name, lockFd);
			if (status != B_OK && made)
				remove_made_file(set, *fd);
			if (status != B_OK)
				close(*fd);
		}
		if (status == B_OK && *lockFd >= 0) {
			status = take_lock(set, *lockFd);
			if (status != B_OK)
				close_files(*fd, *lockFd);
		}
		// A removal may have taken either file away while we waited, and another opening
		// made new ones: a lock on the old ones would guard nothing that others open.
		bool stale = status == B_OK && *lockFd >= 0
			&& (!lock_names_file(directory, name, *lockFd) || !path_names_file(set, *fd));
		if (directory >= 0)
			close(directory);
		if (stale) {
			close_files(*fd, *lockFd);
			report_step(set, kLockStale);
			continue;
		}
		if (status == B_INTERRUPTED)
			continue;
		if (status == B_BUSY) {
			back_off();
			continue;
		}
		// A removal of this set or of another one took an emptied directory away: the file
		// is made again where it belongs.
		if (status == B_ENTRY_NOT_FOUND && creation == kCreateMissingFile
				&& directoriesMade++ < kDirectoryAttempts) {
			status = make_set_directories(set);
			if (status == B_OK || status == B_ENTRY_NOT_FOUND)
				continue;
		}
		return status;
	}
}

}	// namespace


status_t
wait_for_file_lock(int fd)
{
	return take_lock(NULL, fd);
}


status_t
begin_transaction(PrefSet* set, PrefTransaction** transaction, bool joinRecorded,
	file_creation creation)
{
	if (transaction == NULL || set == NULL)
		return B_BAD_VALUE;

	PrefTransaction* held = *transaction;
	*transaction = NULL;

	if (acquire_sem(trans_sem()) != B_OK)
		return PREF_ERR_NO_LOCK;
	bool joined = join_recorded(set, held, joinRecorded, transaction);
	release_sem(trans_sem());
	if (joined)
		return B_OK;

	// The set may be destroyed while we wait: the record stays until we let go of it.
	SetHold hold(set);
	int fd;
	int lockFd;
	status_t status = open_and_lock(set, creation, &fd, &lockFd);
	if (status != B_OK)
		return status;

	PrefTransaction* record = new (std::nothrow) PrefTransaction();
	if (record == NULL) {
		close_files(fd, lockFd);
		return B_NO_MEMORY;
	}
	record->fd = fd;
	record->lockFd = lockFd;
	record->refCount = 1;
	record->set = set;

	if (acquire_sem(trans_sem()) != B_OK) {
		close_files(fd, lockFd);
		delete record;
		return PREF_ERR_NO_LOCK;
	}
	if (set->destroyed.load()) {
		release_sem(trans_sem());
		close_files(fd, lockFd);
		delete record;
		return PREF_ERR_NO_LOCK;
	}
	// Transactions that take no lock exclude nothing, so that two threads may have opened
	// one each: the one recorded first is shared.
	if (set->transaction != NULL && (joinRecorded || lockFd < 0)) {
		join_recorded(set, set->transaction, true, transaction);
		release_sem(trans_sem());
		close_files(fd, lockFd);
		delete record;
		return B_OK;
	}
	set->transaction = record;
	*transaction = record;
	release_sem(trans_sem());
	return B_OK;
}


status_t
end_transaction(PrefTransaction* transaction)
{
	if (transaction == NULL)
		return B_BAD_VALUE;
	if (acquire_sem(trans_sem()) != B_OK)
		return PREF_ERR_NO_LOCK;

	if (transaction->refCount-- == 1) {
		close_files(transaction->fd, transaction->lockFd);
		if (transaction->set->transaction == transaction)
			transaction->set->transaction = NULL;
		delete transaction;
	}

	release_sem(trans_sem());
	return B_OK;
}


namespace {

// A caller's own transaction joins only the one its variable holds.
status_t
begin_caller_transaction(PrefSet* set, PrefTransaction** transaction)
{
	return begin_transaction(set, transaction, false);
}

}	// namespace


status_t
PREFBeginTransaction(PrefSet* set, PrefTransaction** transaction)
{
	return serve(&LibprefsEntries::PREFBeginTransaction, begin_caller_transaction, set,
		transaction);
}


status_t
PREFEndTransaction(PrefTransaction* transaction)
{
	return serve(&LibprefsEntries::PREFEndTransaction, end_transaction, transaction);
}
