/* Launching other programs by signature. */
#ifndef _ROSTER_H
#define _ROSTER_H

#include <OS.h>

class BMessage;

// The web browser's signature. This system serves it by the desktop's default browser.
#define B_WEB_BROWSER_SIGNATURE "application/x-vnd.Be-NPOS"

class BRoster {
public:
	// The web browser: each "argv" entry after the first of a B_ARGV_RECEIVED message is
	// an address, opened by $BROWSER (its first ':'-separated entry, a program name) or
	// else xdg-open, started directly (no shell) with the address as its one argument. An
	// address that begins with '-' would be read as an option and is refused (B_BAD_VALUE).
	// The running application's own signature posts the message to it and gives
	// B_ALREADY_RUNNING. Any other signature: B_LAUNCH_FAILED_APP_NOT_FOUND.
	status_t Launch(const char* signature, BMessage* initialMessage = NULL,
		team_id* team = NULL) const;
	// args are the addresses (without a program name in front).
	status_t Launch(const char* signature, int argc, const char* const* args,
		team_id* team = NULL) const;
	bool IsRunning(const char* signature) const;
};

extern const BRoster* be_roster;

#endif
