/* A change to a loaded set made inside one transaction on its file: the set is read again
   first, so that what other programs saved since it was loaded stays, and the file stays
   locked until the change is saved, so that no other program's save falls in between. */
#ifndef CHANGE_IN_TRANSACTION_H
#define CHANGE_IN_TRANSACTION_H

#include <libprefs.h>

#include <functional>

// What to do when the set cannot be read again, or its file cannot be locked.
enum class ReloadFailure {
	// Change and save nothing: the values in memory may be stale, and saving them could
	// lose another program's.
	kGiveUp,
	// Change and save the set as it was in memory before, as a program that never reloads
	// does.
	kChangeAsLoaded,
};

// What each step gave; B_OK for a step that was not taken.
struct TransactionSteps {
	status_t begin = B_OK;
	status_t reload = B_OK;
	status_t change = B_OK;
	status_t save = B_OK;
	status_t end = B_OK;

	// The first failure of the begin, the reload, the change and the save; B_OK if none.
	status_t Result() const;
	// The same, with the end of the transaction as a last step that can fail.
	status_t ResultWithEnd() const;
};

// Begins a transaction on set, reloads the set and runs change, telling it whether the set
// now holds what its file holds (a file that holds nothing yet, never saved, counts as the
// set in memory); saves the set when change returns B_OK, and ends the transaction. With
// kGiveUp change only runs on a reloaded set; with kChangeAsLoaded it also runs after a
// failed begin or reload, with false, and the save then goes as PREFSaveSet alone would.
TransactionSteps change_in_transaction(PrefSet* set, ReloadFailure onFailure,
	const std::function<status_t(PrefSet* set, bool reloaded)>& change);

#endif
