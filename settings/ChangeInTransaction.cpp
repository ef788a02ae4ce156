#include "ChangeInTransaction.h"

#include <Message.h>

#include <optional>

status_t
TransactionSteps::Result() const
{
	for (status_t step : {begin, reload, change, save}) {
		if (step != B_OK)
			return step;
	}
	return B_OK;
}

status_t
TransactionSteps::ResultWithEnd() const
{
	status_t result = Result();
	return result != B_OK ? result : end;
}

TransactionSteps
change_in_transaction(PrefSet* set, ReloadFailure onFailure,
	const std::function<status_t(PrefSet* set, bool reloaded)>& change)
{
	TransactionSteps steps;
	PrefTransaction* transaction = NULL;
	steps.begin = PREFBeginTransaction(set, &transaction);
	if (steps.begin == B_OK) {
		// A reload that fails on bytes that hold no message empties the set: what was
		// loaded is put back then.
		std::optional<BMessage> loaded;
		BMessage* message = PREFGetMessage(set);
		if (onFailure == ReloadFailure::kChangeAsLoaded && message != NULL)
			loaded.emplace(*message);
		steps.reload = PREFReloadSet(set);
		// Fewer than four bytes: nothing saved yet, which the load found too.
		if (steps.reload == B_ERROR)
			steps.reload = B_OK;
		if (steps.reload != B_OK && loaded)
			*message = *loaded;
	}
	bool reloaded = steps.begin == B_OK && steps.reload == B_OK;
	if (reloaded || onFailure == ReloadFailure::kChangeAsLoaded) {
		steps.change = change(set, reloaded);
		if (steps.change == B_OK)
			steps.save = PREFSaveSet(set);
	}
	if (steps.begin == B_OK)
		steps.end = PREFEndTransaction(transaction);
	return steps;
}
