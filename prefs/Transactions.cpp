// Transactions: a set's file opened and locked against every other opening of it.
#include "PrefsPrivate.h"
#include "LibprefsBinding.h"

#include <NodeLock.h>
#include <OS.h>

#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

// Threads and processes that collide draw different pauses: 10 to 75.5 milliseconds.
void
back_off()
{
	snooze((rand() & 0x7fff) + (find_thread(NULL) & 0x7fff) + 10000);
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

}	// namespace


std::atomic<void (*)(PrefSet* set, lock_step step)> gLockHook{NULL};


namespace {

void
report_step(PrefSet* set, lock_step step)
{
	if (void (*hook)(PrefSet*, lock_step) = gLockHook.load(std::memory_order_relaxed))
		hook(set, step);
}

}	// namespace


status_t
wait_for_file_lock(int fd)
{
	while (true) {
		status_t status = _klock_node_(fd);
		if (status != B_BUSY && status != B_INTERRUPTED)
			return status;
		report_step(NULL, kLockBusy);
		back_off();
	}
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

	int fd;
	while (true) {
		// A transaction of this process recorded meanwhile holds the lock we wait for;
		// waiting on would never end when its holder waits for a lock we hold.
		if (joinRecorded) {
			if (acquire_sem(trans_sem()) != B_OK)
				return PREF_ERR_NO_LOCK;
			joined = join_recorded(set, held, joinRecorded, transaction);
			release_sem(trans_sem());
			if (joined)
				return B_OK;
		}

		status_t status = open_set_file(set, creation, &fd);
		if (status == B_INTERRUPTED)
			continue;
		if (status != B_OK && status != B_BUSY)
			return status;
		if (status == B_OK) {
			report_step(set, kLockOpened);
			if (_klock_node_(fd) == B_OK) {
				// The file may have been removed, or replaced, between our open and our
				// lock: a lock on it would guard nothing that others open.
				if (path_names_file(set, fd))
					break;
				close(fd);
				report_step(set, kLockStale);
				continue;
			}
			close(fd);
		}
		report_step(set, kLockBusy);
		back_off();
	}

	PrefTransaction* record = new (std::nothrow) PrefTransaction();
	if (record == NULL) {
		close(fd);
		return B_NO_MEMORY;
	}
	record->fd = fd;
	record->refCount = 1;
	record->set = set;

	if (acquire_sem(trans_sem()) != B_OK) {
		close(fd);
		delete record;
		return PREF_ERR_NO_LOCK;
	}
	set->transaction = record;
	*transaction = record;
	release_sem(trans_sem());
	return B_OK;
}


status_t
PREFBeginTransaction(PrefSet* set, PrefTransaction** transaction)
{
	PREF_FORWARD(PREFBeginTransaction, set, transaction);

	return begin_transaction(set, transaction, false);
}


status_t
PREFEndTransaction(PrefTransaction* transaction)
{
	PREF_FORWARD(PREFEndTransaction, transaction);

	if (transaction == NULL)
		return B_BAD_VALUE;
	if (acquire_sem(trans_sem()) != B_OK)
		return PREF_ERR_NO_LOCK;

	if (transaction->refCount-- == 1) {
		close(transaction->fd);
		transaction->set->transaction = NULL;
		delete transaction;
	}

	release_sem(trans_sem());
	return B_OK;
}
