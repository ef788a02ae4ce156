/* The tool's way into the store, through the PREF functions alone: one application
   registered for the run, its sets found through the listings (which make nothing) before
   one is loaded, and every change in a transaction that reloads the set first. */
#ifndef STORE_SESSION_H
#define STORE_SESSION_H

#include "StoredValue.h"

#include <libprefs.h>

#include <functional>
#include <string>
#include <vector>

class StoreSession {
public:
	// Registers the application; Status() says whether that worked.
	explicit StoreSession(const std::string& app);
	// Gives back the loaded set and the registration.
	~StoreSession();
	StoreSession(const StoreSession&) = delete;
	StoreSession& operator=(const StoreSession&) = delete;

	status_t Status() const { return fStatus; }
	PrefApp* App() const { return fApp; }
	PrefSet* Set() const { return fSet; }

	// Sorted names from the listings of the user or the common settings.
	status_t ListApplications(bool user, std::vector<std::string>* names);
	status_t ListSets(bool user, std::vector<std::string>* names);
	// Whether the listing has the application, or its set. A set removed between this
	// look and the load that follows is made again, empty, by that load, as any program's
	// load of it would.
	status_t HasApplication(bool user, bool* found);
	status_t HasSet(const std::string& set, bool user, bool* found);

	// Loads the set (making it when it has no file yet).
	status_t LoadSet(const std::string& set, bool user);

	// Removes the loaded set, or the application with all of its sets.
	status_t RemoveSet();
	status_t RemoveApplication();

	// The loaded set's values in its order.
	status_t ReadValues(StoredValues* values);
	// Hands each of the loaded set's values in its order to 'visit', which may stop the walk
	// by returning something other than B_OK, the walk's result then.
	status_t ForEachValue(const std::function<status_t(StoredValue&&)>& visit);

	// Begins a transaction on the loaded set, reloads it, runs change, and saves when change
	// returns B_OK; ends the transaction whatever happened. Returns the first failure, the
	// code change returned included. A set file that holds nothing yet reloads as the empty
	// set the load found.
	status_t Change(const std::function<status_t(PrefSet*)>& change);

private:
	status_t ListNames(bool user, bool sets, std::vector<std::string>* names);

	std::string fName;
	status_t fStatus;
	PrefApp* fApp = NULL;
	PrefSet* fSet = NULL;
};

// Replaces the values of the set with these, in their order (inside a Change).
status_t replace_values(PrefSet* set, const StoredValues& values);
// The set's value names in its order.
status_t value_names(PrefSet* set, std::vector<std::string>* names);

#endif
