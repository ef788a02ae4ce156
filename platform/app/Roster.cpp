/*
 * Turns a signature into either a message to an application that is already running or a newly
 * started web browser. Launch tries the targets in a fixed order: this process's own application,
 * then the process holding the exclusive claim on the signature, and last the browser, the one
 * program started from here. The argument-list form packs its arguments into a B_ARGV_RECEIVED
 * message and goes through the same path. For the browser, the addresses are unpacked again and
 * each gets a process of its own.
 */
#include <Roster.h>

#include "ExclusiveLaunchPrivate.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

extern char** environ;

static const BRoster sRoster;
const BRoster* be_roster = &sRoster;

namespace {

// Long enough for an instance that is still starting on a loaded machine.
constexpr bigtime_t kAnswerTimeout = 20000000;

// $BROWSER may list several programs separated by ':'; the first is used, as a program
// name or path, never through a shell.
std::string BrowserProgram()
{
	// Empty parts are skipped, so ":firefox:lynx" gives "firefox"; an unset variable, or one of
	// colons alone, falls through to the default.
	const char* variable = getenv("BROWSER");
	if (variable != NULL) {
		std::string list(variable);
		size_t start = 0;
		while (start < list.size()) {
			size_t end = list.find(':', start);
			if (end == std::string::npos)
				end = list.size();
			if (end > start)
				return list.substr(start, end - start);
			start = end + 1;
		}
	}
	return "xdg-open";
}

status_t OpenAddress(const std::string& program, const char* address, pid_t* pid)
{
	// The array borrows the strings' memory, so program and address must stay alive until
	// posix_spawnp returns. A NULL address leaves the program name as the only argument.
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(program.c_str()));
	if (address != NULL)
		argv.push_back(const_cast<char*>(address));
	argv.push_back(NULL);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// Its own session, so that the browser outlives a terminal's hang-up of ours.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
	int error = posix_spawnp(pid, program.c_str(), NULL, &attributes, argv.data(), environ);
	posix_spawnattr_destroy(&attributes);
	if (error != 0)
		return B_LAUNCH_FAILED_EXECUTABLE;
	// Reap it whenever it ends, so that no zombie is left behind.
	pid_t child = *pid;
	// The child's id is captured by value because pid points to a variable of the caller, which
	// may be gone before the browser ends.
	std::thread([child] {
		int status;
		waitpid(child, &status, 0);
	}).detach();
	return B_OK;
}

status_t LaunchBrowser(const std::vector<const char*>& addresses, team_id* team)
{
	// All addresses are checked before the first is opened, so a bad one at the end of the list
	// opens nothing.
	for (const char* address : addresses) {
		if (address == NULL || address[0] == '\0' || address[0] == '-')
			return B_BAD_VALUE;
	}
	std::string program = BrowserProgram();
	if (addresses.empty()) {
		// xdg-open needs something to open; a browser named by $BROWSER starts empty.
		if (program == "xdg-open")
			return B_LAUNCH_FAILED;
		pid_t pid;
		status_t status = OpenAddress(program, NULL, &pid);
		if (status == B_OK && team != NULL)
			*team = pid;
		return status;
	}
	bool first = true;
	for (const char* address : addresses) {
		pid_t pid;
		status_t status = OpenAddress(program, address, &pid);
		if (status != B_OK)
			return status;
		// With several addresses, team gets the process of the first; it stays set even if a later
		// one fails to start.
		if (first && team != NULL)
			*team = pid;
		first = false;
	}
	return B_OK;
}

}

status_t BRoster::Launch(const char* signature, BMessage* initialMessage, team_id* team) const
{
	if (signature == NULL)
		return B_BAD_VALUE;
	if (be_app != NULL && strcasecmp(signature, be_app->Signature()) == 0) {
		if (initialMessage != NULL)
			be_app->PostMessage(initialMessage);
		if (team != NULL)
			*team = be_app->Team();
		return B_ALREADY_RUNNING;
	}
	if (initialMessage == NULL || initialMessage->what == B_ARGV_RECEIVED) {
		BMessage relaunch(B_SILENT_RELAUNCH);
		status_t status = BPrivate::SendToExclusiveHolder(signature,
			initialMessage != NULL ? *initialMessage : relaunch, kAnswerTimeout, team);
		if (status == B_OK)
			return B_ALREADY_RUNNING;
		// Only "nobody holds it" goes on to the browser; a timeout, for one, is returned as it is.
		if (status != B_LAUNCH_FAILED_APP_NOT_FOUND)
			return status;
	}
	if (strcasecmp(signature, B_WEB_BROWSER_SIGNATURE) != 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	std::vector<const char*> addresses;
	if (initialMessage != NULL && initialMessage->what == B_ARGV_RECEIVED) {
		const char* arg;
		// The first entry names the program itself.
		for (int32 i = 1; initialMessage->FindString("argv", i, &arg) == B_OK; i++)
			addresses.push_back(arg);
	}
	return LaunchBrowser(addresses, team);
}

status_t BRoster::Launch(const char* signature, int argc, const char* const* args,
	team_id* team) const
{
	if (signature == NULL || argc < 0 || (argc > 0 && args == NULL))
		return B_BAD_VALUE;
	BMessage message(B_ARGV_RECEIVED);
	message.AddString("argv", signature);
	for (int i = 0; i < argc; i++)
		message.AddString("argv", args[i]);
	// The signature counts as entry 0: two addresses give three "argv" entries and an argc of 3.
	message.AddInt32("argc", argc + 1);
	return Launch(signature, &message, team);
}

bool BRoster::IsRunning(const char* signature) const
{
	return signature != NULL && be_app != NULL && strcasecmp(signature, be_app->Signature()) == 0;
}

status_t BRoster::ClaimExclusiveLaunch(const char* signature) const
{
	return BPrivate::ClaimExclusiveLaunch(signature);
}
