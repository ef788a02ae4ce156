// The steps around every call on a loaded set's file.
#ifndef SET_TRANSACTION_H
#define SET_TRANSACTION_H

#include "PrefsPrivate.h"
#include "RegistryLock.h"

// How a call meets the transactions open on the set's file.
enum set_file_access {
	kJoinOpenTransaction,	// joins this process's transaction on the set, or takes the lock
	kWaitForTransactions,	// waits until every other transaction on the file has ended
	kWaitUnlessMissing		// the same, but a missing file has none to wait for: not made
};

// Keeps the set's record, begins a transaction on its file (waiting for the lock without the
// registry lock), takes the registry lock and, while the set is still there, returns
// work(transaction); the transaction then ends, unless the work destroyed the set, which
// closed it. The transaction is NULL for a missing file with kWaitUnlessMissing.
// PREF_ERR_NO_LOCK when the set, or the whole store, went while the call waited.
template<typename Work>
status_t
with_set_transaction(PrefSet* set, set_file_access access, Work work)
{
	SetHold hold(set);
	PrefTransaction* transaction = NULL;
	status_t status = begin_transaction(set, &transaction, access == kJoinOpenTransaction,
		access == kWaitUnlessMissing ? kOnlyExistingFile : kCreateMissingFile);
	if (status == B_ENTRY_NOT_FOUND && access == kWaitUnlessMissing)
		status = B_OK;
	if (status != B_OK)
		return status;

	// The store is torn down only once every set is destroyed, which closes their
	// transactions.
	return with_registry_lock([&](RegistryLock&) -> status_t {
		if (set->destroyed.load())
			return PREF_ERR_NO_LOCK;
		status_t result = work(transaction);
		if (transaction != NULL && !set->destroyed.load())
			end_transaction(transaction);
		return result;
	});
}

#endif
