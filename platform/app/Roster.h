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
	// B_ALREADY_RUNNING. A signature another process of this user has claimed (below) sends
	// that process's application the message (B_ARGV_RECEIVED only; B_SILENT_RELAUNCH when
	// none is given) and gives B_ALREADY_RUNNING with *team that process once it has taken
	// it, or B_TIMED_OUT when it has not within 20 seconds (an application still starting
	// takes it once it runs). Any other signature: B_LAUNCH_FAILED_APP_NOT_FOUND.
	status_t Launch(const char* signature, BMessage* initialMessage = NULL,
		team_id* team = NULL) const;
	// args are the addresses (without a program name in front).
	status_t Launch(const char* signature, int argc, const char* const* args,
		team_id* team = NULL) const;
	// Whether this process's application has the signature.
	bool IsRunning(const char* signature) const;

	// One running instance per user: claims signature for this process until it ends,
	// however it ends (B_OK); B_ALREADY_RUNNING while another process of the user holds it.
	// From then on Launch in other processes of the user reaches this one's application,
	// once it is made. B_NOT_ALLOWED when the claim's file, "<last part of the signature>.lock"
	// in the user settings directory, is a link or anything but a regular file of the
	// user's; another failure when it cannot be opened.
	status_t ClaimExclusiveLaunch(const char* signature) const;
};

extern const BRoster* be_roster;

#endif
