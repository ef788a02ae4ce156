/* The tool's commands: what each does with the store, and how it ends. */
#ifndef COMMANDS_H
#define COMMANDS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

enum exit_status {
	kExitDone = 0,
	kExitNotFound = 1,	// no such application, set or value
	kExitUsage = 2,		// bad usage, a bad value or a bad dump; nothing was changed
	kExitRefused = 3	// the store refused; the message names its code
};

struct Invocation {
	// The command's arguments, options taken out.
	std::vector<std::string> arguments;
	bool common = false;
	bool json = false;
};

int run_apps(const Invocation& invocation);
int run_sets(const Invocation& invocation);
int run_list(const Invocation& invocation);
int run_get(const Invocation& invocation);
int run_set(const Invocation& invocation);
int run_delete(const Invocation& invocation);
int run_dump(const Invocation& invocation);
int run_load(const Invocation& invocation);
int run_watch(const Invocation& invocation);
int run_remove_set(const Invocation& invocation);
int run_remove_app(const Invocation& invocation);

// Messages on standard error, each returning the exit status it goes with.
int not_found(const std::string& what);
int bad_usage(const std::string& what);
int refused(const std::string& what, status_t status);

class StoreSession;
struct StoredValue;

// Shared by the commands: a name in quotes on one line; "set "NAME" of "APP"" (or "common
// set ..."); the registration's outcome; the loading of a set that the listings show, which
// tells one that is not there and so makes nothing; the reading of its values.
std::string quoted(const std::string& name);
std::string set_title(const Invocation& invocation);
int open_session(StoreSession& session, const std::string& app);
int load_existing_set(StoreSession& session, const Invocation& invocation);
int read_values(StoreSession& session, const Invocation& invocation,
	std::vector<StoredValue>* values);

// The name the tool registers with the store for the listings of applications.
extern const char kToolAppName[];

#endif
