/* An address of a handler in a looper, safe to keep after the looper is gone: it then just
   stops being valid. */
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger();
	// handler NULL with a looper: the looper's preferred handler. A handler that is in no
	// looper, or in another looper than the one given, makes an invalid messenger
	// (B_BAD_HANDLER or B_MISMATCHED_VALUES in result).
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	// Only the running application itself can be addressed by signature here: this system
	// has no registry of running programs, so another signature (the web browser's, say)
	// gives an invalid messenger (B_BAD_VALUE), and callers go on to be_roster->Launch.
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	bool IsValid() const;
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;
	team_id Team() const;

	// Posts a copy. B_BAD_PORT_ID when the target is gone. replyTo and timeout are not
	// used: queues have no limit here and there are no replies.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
	void _SetTo(const BHandler* handler, const BLooper* looper, status_t* result);

	const BLooper* fLooper;
	const BHandler* fHandler;
	uint64 fSerial;
	bool fPreferred;
};

#endif
