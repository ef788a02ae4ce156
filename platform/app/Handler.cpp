#include <Handler.h>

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

const char* BHandler::Name() const
{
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
