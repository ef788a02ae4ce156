// The registry lock, gPrefsSem, held for one scope: every way out of the scope gives it
// back, unless the store's locks were deleted meanwhile.
#ifndef REGISTRY_LOCK_H
#define REGISTRY_LOCK_H

#include "PrefsPrivate.h"

#include <OS.h>

#include <type_traits>

class RegistryLock {
public:
	// Waits for the lock; IsHeld() tells whether it was taken.
	RegistryLock()
		:
		fSem(prefs_sem()),
		fStatus(acquire_sem(fSem))
	{
	}

	// Takes charge of a lock the caller holds already: the registry semaphore that
	// PREFInit creates with count 0.
	enum AdoptHeld { kAdoptHeld };
	explicit RegistryLock(AdoptHeld)
		:
		fSem(prefs_sem()),
		fStatus(B_OK)
	{
	}

	~RegistryLock()
	{
		if (fStatus == B_OK)
			release_sem(fSem);
	}

	RegistryLock(const RegistryLock&) = delete;
	RegistryLock& operator=(const RegistryLock&) = delete;

	bool IsHeld() const { return fStatus == B_OK; }
	// B_OK while held; otherwise the code with which taking it failed.
	status_t Status() const { return fStatus; }

	// The holder deleted the semaphore (the store became uninitialised): nothing is left
	// to give back.
	void Deleted() { fStatus = B_NO_INIT; }

private:
	sem_id fSem;
	status_t fStatus;
};

// Runs work(lock) with the registry lock held, and returns what it returns; or 'unlocked'
// when the lock cannot be taken: the store is not initialised, or its locks were deleted
// while the call waited.
template<typename Work, typename Result = std::invoke_result_t<Work&, RegistryLock&>>
Result
with_registry_lock(Work work, Result unlocked = PREF_ERR_NO_LOCK)
{
	RegistryLock lock;
	if (!lock.IsHeld())
		return unlocked;
	return work(lock);
}

#endif
