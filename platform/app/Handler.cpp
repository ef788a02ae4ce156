/*
 * A handler holds a name, its looper and the next handler in a chain. Messages nobody overrides
 * travel along that chain until it ends, and locking goes through whichever looper the handler
 * belongs to at that moment.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

BHandler::BHandler(const char* name)
	: fName(name != NULL ? name : ""), fLooper(NULL), fNextHandler(NULL)
{
}

BHandler::BHandler(BMessage* archive)
	: BArchivable(archive), fLooper(NULL), fNextHandler(NULL)
{
	const char* name = archive != NULL ? archive->FindString("_name") : NULL;
	if (name != NULL)
		fName = name;
}

BHandler::~BHandler()
{
	// A looper deletes itself after clearing its list, so this is another looper's handler.
	if (fLooper != NULL)
		fLooper->RemoveHandler(this);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
	status_t status = BArchivable::Archive(into, deep);
	if (status == B_OK && !fName.empty())
		status = into->AddString("_name", fName.c_str());
	return status;
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL)
		fNextHandler->MessageReceived(message);
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	// Read before the lock is held, so the handler may change loopers during the wait. If it moves
	// from A to B meanwhile, A is unlocked again and the caller gets B_MISMATCHED_VALUES, holding
	// nothing.
	BLooper* looper = fLooper;
	if (looper == NULL)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (fLooper != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}

const char* BHandler::Name() const
{
	// An empty name and no name are the same thing: both read back as NULL.
	return fName.empty() ? NULL : fName.c_str();
}

void BHandler::SetName(const char* name)
{
	fName = name != NULL ? name : "";
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}
