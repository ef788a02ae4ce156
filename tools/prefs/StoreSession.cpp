/*
 * Wraps one registered application of the preferences store and at most one loaded set, and passes
 * the store's status codes on to the caller. The constructor fills fApp, which the listings and
 * LoadSet use; LoadSet fills fSet, which reading, changing and removing the set work on, so it has
 * to come first. Both handles are given back by the destructor unless a removal has already
 * cleared them.
 */
#include "StoreSession.h"

#include <ChangeInTransaction.h>

#include <algorithm>
#include <cstring>

namespace {

// Names are cut to the buffer: one that fills it may have been cut, and is refused.
const int32 kNameSize = 4096;

}	// namespace

StoreSession::StoreSession(const std::string& app)
	:
	fName(app)
{
	// A constructor returns nothing, so the status is kept for the caller to ask for before using
	// the session.
	fStatus = PREFInit(app.c_str(), &fApp);
}

StoreSession::~StoreSession()
{
	// The set goes before the application it was loaded through.
	if (fSet != NULL)
		PREFDisposeSet(&fSet);
	if (fApp != NULL)
		PREFShutdown(fApp);
}

status_t
StoreSession::ListNames(bool user, bool sets, std::vector<std::string>* names)
{
	names->clear();
	_PREFSetIterator* cookie = NULL;
	char name[kNameSize];
	status_t status;
	while ((status = sets ? PREFListSets(fApp, user, &cookie, name, sizeof(name))
			: PREFListApplications(fApp, user, &cookie, name, sizeof(name))) == B_OK) {
		// With the buffer of 4096 a name of 4095 characters fills it, so it cannot be told from a
		// longer one that was cut.
		if (strlen(name) == sizeof(name) - 1) {
			status = B_NAME_TOO_LONG;
			break;
		}
		names->push_back(name);
	}
	// Done before the status is looked at, so the cookie is given back after a failure too.
	if (cookie != NULL) {
		if (sets)
			PREFDisposeSetCookie(fApp, cookie);
		else
			PREFDisposeApplicationCookie(fApp, cookie);
	}
	// PREF_ERR_NOT_FOUND is how a listing ends normally. On any other status the names so far stay
	// in the list, unsorted.
	if (status != PREF_ERR_NOT_FOUND)
		return status;
	// HasApplication and HasSet search the list with binary_search, which needs this order.
	std::sort(names->begin(), names->end());
	return B_OK;
}

status_t
StoreSession::ListApplications(bool user, std::vector<std::string>* names)
{
	return ListNames(user, false, names);
}

status_t
StoreSession::ListSets(bool user, std::vector<std::string>* names)
{
	return ListNames(user, true, names);
}

status_t
StoreSession::HasApplication(bool user, bool* found)
{
	std::vector<std::string> names;
	// A missing application is B_OK with *found false. A failed listing gives false as well, so
	// the status has to be checked first.
	status_t status = ListApplications(user, &names);
	*found = status == B_OK
		&& std::binary_search(names.begin(), names.end(), fName);
	return status;
}

status_t
StoreSession::HasSet(const std::string& set, bool user, bool* found)
{
	std::vector<std::string> names;
	status_t status = ListSets(user, &names);
	*found = status == B_OK && std::binary_search(names.begin(), names.end(), set);
	return status;
}

status_t
StoreSession::LoadSet(const std::string& set, bool user)
{
	return PREFLoadSet(fApp, set.c_str(), user, &fSet);
}

status_t
StoreSession::RemoveSet()
{
	// Some failures keep the set: the application's shutdown destroys it then.
	status_t status = PREFRemoveSet(fSet);
	fSet = NULL;
	return status;
}

status_t
StoreSession::RemoveApplication()
{
	status_t status = PREFRemoveApp(fApp);
	// After a failure fApp is kept, so that the destructor still shuts the application down.
	if (status == B_OK)
		fApp = NULL;
	return status;
}

status_t
StoreSession::ReadValues(StoredValues* values)
{
	std::vector<std::string> names;
	status_t status = value_names(fSet, &names);
	if (status != B_OK)
		return status;
	// Cleared only once the names are known: a failed listing leaves *values as it was, while a
	// failed read leaves the values before it.
	values->clear();
	for (const std::string& name : names) {
		const void* data;
		ssize_t size;
		type_code type;
		status = PREFGetData(fSet, name.c_str(), &data, &size, &type);
		if (status != B_OK)
			return status;
		// Built with the size, so NULs within the bytes are kept.
		values->push_back({name, type, std::string(static_cast<const char*>(data), size)});
	}
	return B_OK;
}

status_t
StoreSession::Change(const std::function<status_t(PrefSet*)>& change)
{
	return change_in_transaction(fSet, ReloadFailure::kGiveUp,
		[&](PrefSet* set, bool) { return change(set); }).ResultWithEnd();
}

// Unlike ListNames this does not sort, because callers want the set's own order.
status_t
value_names(PrefSet* set, std::vector<std::string>* names)
{
	names->clear();
	PrefDataCookie* cookie = NULL;
	char name[kNameSize];
	type_code type;
	status_t status = B_OK;
	while (PREFListData(set, &cookie, name, sizeof(name), &type) == B_OK) {
		if (strlen(name) == sizeof(name) - 1) {
			status = B_NAME_TOO_LONG;
			break;
		}
		names->push_back(name);
	}
	if (cookie != NULL)
		PREFDisposeDataCookie(set, cookie);
	return status;
}

status_t
replace_values(PrefSet* set, const StoredValues& values)
{
	// The names are gathered before the first delete, so no listing is under way while the set
	// changes. Replacing a and b with b and c deletes both and then sets b and c. The status runs
	// through both loops, so the first failure stops everything after it and may leave the set
	// half replaced in memory.
	std::vector<std::string> names;
	status_t status = value_names(set, &names);
	for (size_t i = 0; status == B_OK && i < names.size(); i++)
		status = PREFDelete(set, names[i].c_str());
	for (size_t i = 0; status == B_OK && i < values.size(); i++) {
		const StoredValue& value = values[i];
		status = PREFSetData(set, value.name.c_str(), value.bytes.data(),
			(ssize_t)value.bytes.size(), value.type);
	}
	return status;
}
