/*
 * Addresses a handler by remembering its looper's pointer together with the looper's serial
 * number, both set once in _SetTo. Later calls hand the pair to BLooper's static functions, which
 * look it up in the list of loopers before touching the object. A new looper that happens to get
 * the address of a deleted one has another serial, so an old messenger does not reach it.
 */
#include <Messenger.h>

#include <Application.h>
#include <Looper.h>
#include <Message.h>

#include <strings.h>
#include <unistd.h>

BMessenger::BMessenger()
	: fLooper(NULL), fHandler(NULL), fSerial(0), fPreferred(false)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	_SetTo(handler, looper, result);
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
	: BMessenger()
{
	status_t status = B_BAD_VALUE;
	if (signature != NULL && be_app != NULL && be_app->Signature() != NULL
		&& strcasecmp(signature, be_app->Signature()) == 0
		&& (team < 0 || team == getpid())) {
		_SetTo(NULL, be_app, &status);
	}
	if (result != NULL)
		*result = status;
}

void BMessenger::_SetTo(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	if (handler != NULL) {
		// The handler is read here, so it must still exist when the messenger is made.
		BLooper* owner = handler->Looper();
		if (owner == NULL)
			status = B_BAD_HANDLER;
		else if (looper != NULL && looper != owner)
			status = B_MISMATCHED_VALUES;
		else
			looper = owner;
	} else if (looper == NULL) {
		status = B_BAD_VALUE;
	}
	if (status == B_OK) {
		fSerial = BLooper::_SerialOf(looper);
		// Serials start at 1, so 0 means the looper is gone or being deleted. The fields below are
		// then left unset and the messenger stays invalid.
		if (fSerial == 0)
			status = B_BAD_VALUE;
	}
	if (status == B_OK) {
		fLooper = looper;
		fHandler = handler;
		fPreferred = handler == NULL;
	}
	if (result != NULL)
		*result = status;
}

bool BMessenger::IsValid() const
{
	return fLooper != NULL && BLooper::_IsAlive(fLooper, fSerial);
}

bool BMessenger::IsTargetLocal() const
{
	return IsValid();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	bool valid = IsValid();
	if (looper != NULL)
		*looper = valid ? const_cast<BLooper*>(fLooper) : NULL;
	// NULL comes back for a live preferred-handler target as well; only the looper tells that case
	// from a target that is gone.
	return valid ? const_cast<BHandler*>(fHandler) : NULL;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (fLooper == NULL)
		return B_BAD_VALUE;
	return BLooper::_LockAlive(fLooper, fSerial, timeout);
}

team_id BMessenger::Team() const
{
	return IsValid() ? getpid() : -1;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* /*replyTo*/,
	bigtime_t /*timeout*/) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (fLooper == NULL)
		return B_BAD_PORT_ID;
	// The check and the queuing happen under one lock there. Calling IsValid first would leave a
	// gap in which the looper could be deleted.
	return BLooper::_PostIfAlive(fLooper, fSerial, message, const_cast<BHandler*>(fHandler),
		fPreferred);
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooper == other.fLooper && fSerial == other.fSerial && fHandler == other.fHandler
		&& fPreferred == other.fPreferred;
}
