#ifndef _HANDLER_H
#define _HANDLER_H

#include <Archivable.h>

#include <string>

class BLooper;
class BMessage;

class BHandler : public BArchivable {
public:
	explicit BHandler(const char* name = NULL);
	explicit BHandler(BMessage* archive);
	// Leaves its looper, which the caller holds locked.
	virtual ~BHandler();

	virtual status_t Archive(BMessage* into, bool deep = true) const;
	// The default passes the message on to the next handler, if there is one.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	// Lock the handler's looper, failing when the handler has none or left it meanwhile.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();
	const char* Name() const;
	void SetName(const char* name);
	BHandler* NextHandler() const;
	void SetNextHandler(BHandler* handler);

private:
	friend class BLooper;

	std::string fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
};

#endif
