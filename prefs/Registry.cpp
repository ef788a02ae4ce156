// The registry: applications, the two store locks, the poll period.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"

#include <Message.h>
#include <OS.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

extern "C" {
bigtime_t POLL_INTERVAL = 9000000;
}

sem_id gPrefsSem = -1;
sem_id gTransSem = -1;
PrefApp* gAppList = NULL;
std::atomic<bool> gSyncSaves{true};

namespace {

// "POLL_INTERVAL" counts seconds below 4000, milliseconds below 500000, and microseconds
// from there on; 0 (also text without digits) keeps the current period.
void
read_poll_interval()
{
	const char* text = getenv("POLL_INTERVAL");
	if (text == NULL)
		return;

	long value = strtol(text, NULL, 10);
	if (value > INT32_MAX)
		value = INT32_MAX;
	else if (value < INT32_MIN)
		value = INT32_MIN;
	if (value == 0)
		return;

	// A negative count reads as a large unsigned one: -1 is 4294967295 microseconds.
	uint32 count = (uint32)(int32)value;
	bigtime_t period;
	if (count < 4000)
		period = (bigtime_t)count * 1000000;
	else if (count < 500000)
		period = (bigtime_t)count * 1000;
	else
		period = count;
	__atomic_store_n(&POLL_INTERVAL, period, __ATOMIC_RELAXED);
}

// "PREFS_SYNC" set to 0 lets saves return before their content is on the disk.
void
read_sync_choice()
{
	const char* text = getenv("PREFS_SYNC");
	gSyncSaves.store(text == NULL || strcmp(text, "0") != 0, std::memory_order_relaxed);
}

}	// namespace


void
delete_store_locks(RegistryLock& lock)
{
	delete_sem(trans_sem());
	__atomic_store_n(&gTransSem, -1, __ATOMIC_RELAXED);

	// Not released first: threads waiting on the registry lock wake with a failure.
	sem_id prefsSem = prefs_sem();
	__atomic_store_n(&gPrefsSem, -1, __ATOMIC_RELAXED);
	delete_sem(prefsSem);
	lock.Deleted();
}


void
destroy_set(PrefSet* set)
{
	if (set->listening == 1)
		stop_listener(set);

	for (PrefSet** link = &set->app->sets; *link != NULL; link = &(*link)->next) {
		if (*link == set) {
			*link = set->next;
			break;
		}
	}

	delete set->message;
	set->message = NULL;

	// The field is the transaction lock's; whatever its count, the file is closed now.
	bool locked = acquire_sem(trans_sem()) == B_OK;
	PrefTransaction* transaction = set->transaction;
	set->transaction = NULL;
	set->destroyed.store(true);
	if (locked)
		release_sem(trans_sem());
	if (transaction != NULL) {
		close(transaction->fd);
		if (transaction->lockFd >= 0)
			close(transaction->lockFd);
		delete transaction;
	}

	release_set(set);
}


void
release_set(PrefSet* set)
{
	if (set->holds.fetch_sub(1) != 1)
		return;
	free(set->path);
	delete set->message;
	delete set;
}


status_t
find_app_link(RegistryLock& lock, PrefApp* app, PrefApp*** link)
{
	if (gAppList == NULL) {
		delete_store_locks(lock);
		return PREF_ERR_NOT_FOUND;
	}

	PrefApp** found = &gAppList;
	while (*found != NULL && *found != app)
		found = &(*found)->next;
	if (*found == NULL)
		return PREF_ERR_NOT_FOUND;
	*link = found;
	return B_OK;
}


void
destroy_app(RegistryLock& lock, PrefApp** link)
{
	PrefApp* app = *link;
	// Every set goes, whatever its own count; take the next one before freeing.
	for (PrefSet* set = app->sets; set != NULL;) {
		PrefSet* next = set->next;
		destroy_set(set);
		set = next;
	}
	*link = app->next;
	free(app->name);
	delete app;

	if (gAppList == NULL)
		delete_store_locks(lock);
}


namespace {

status_t
register_app(const char* name, PrefApp** app)
{
	read_poll_interval();
	read_sync_choice();
	if (app == NULL)
		return B_BAD_VALUE;
	*app = NULL;
	if (name == NULL || strchr(name, '/') != NULL)
		return B_BAD_VALUE;

	bool created = false;
	if (prefs_sem() == -1) {
		// Created held: the caller owns the registry lock from here on.
		sem_id prefsSem = create_sem(0, "prefs sem");
		if (prefsSem < B_OK)
			return prefsSem;
		sem_id transSem = create_sem(1, "prefs trans sem");
		if (transSem < B_OK) {
			delete_sem(prefsSem);
			return transSem;
		}
		__atomic_store_n(&gPrefsSem, prefsSem, __ATOMIC_RELAXED);
		__atomic_store_n(&gTransSem, transSem, __ATOMIC_RELAXED);
		created = true;
	}
	// A failure to take the lock is passed on as it is, not as PREF_ERR_NO_LOCK.
	RegistryLock lock = created ? RegistryLock(RegistryLock::kAdoptHeld) : RegistryLock();
	if (!lock.IsHeld())
		return lock.Status();

	for (PrefApp* record = gAppList; record != NULL; record = record->next) {
		if (strcmp(record->name, name) == 0) {
			record->refCount++;
			*app = record;
			return B_OK;
		}
	}

	PrefApp* record = new (std::nothrow) PrefApp();
	char* copy = strdup(name);
	if (record == NULL || copy == NULL) {
		delete record;
		free(copy);
		return B_NO_MEMORY;
	}
	record->refCount = 1;
	record->name = copy;
	record->next = gAppList;
	gAppList = record;
	*app = record;
	return B_OK;
}


status_t
release_app(PrefApp* app)
{
	return with_registry_lock([&](RegistryLock& lock) {
		PrefApp** link;
		status_t status = find_app_link(lock, app, &link);
		if (status == B_OK && --app->refCount == 0)
			destroy_app(lock, link);
		return status;
	});
}

}	// namespace


status_t
PREFInit(const char* name, PrefApp** app)
{
	return serve(&LibprefsEntries::PREFInit, register_app, name, app);
}


status_t
PREFShutdown(PrefApp* app)
{
	return serve(&LibprefsEntries::PREFShutdown, release_app, app);
}
