#include "ReplicantLoader.h"

#include <Archivable.h>
#include <Errors.h>
#include <Message.h>
#include <View.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {

bool usable_frame(const BRect& frame)
{
	const float values[] = {frame.left, frame.top, frame.right, frame.bottom};
	for (float value : values) {
		if (!std::isfinite(value))
			return false;
	}
	return frame.IsValid() && frame.Width() < kMaxReplicantViewSide
		&& frame.Height() < kMaxReplicantViewSide;
}

}  // namespace

std::string DescribeStatus(status_t status)
{
	switch (status) {
		case B_OK: return "no error";
		case B_NO_MEMORY: return "out of memory";
		case B_BAD_VALUE: return "unusable values";
		case B_BAD_DATA: return "damaged data";
		case B_MISMATCHED_VALUES: return "archive of another class";
		case B_NAME_NOT_FOUND: return "no such class in the program";
		case B_NOT_A_MESSAGE: return "not a message";
		case B_LAUNCH_FAILED_APP_NOT_FOUND: return "no program registered for the signature";
		case B_ENTRY_NOT_FOUND: return "program image not found";
		case B_NOT_AN_EXECUTABLE: return "program image cannot be loaded";
		case B_MISSING_SYMBOL: return "missing symbol";
		default: break;
	}
	char text[32];
	snprintf(text, sizeof(text), "error %d", (int)status);
	return text;
}

BView* RebuildReplicant(const void* bytes, size_t size, BMessage* archive, std::string* error)
{
	if (size > kMaxReplicantArchiveSize) {
		*error = "archive too large (" + std::to_string(size) + " bytes)";
		return NULL;
	}
	status_t status = archive->Unflatten((const char*)bytes, (ssize_t)size);
	if (status != B_OK) {
		*error = "damaged archive (" + DescribeStatus(status) + ")";
		return NULL;
	}
	return RebuildReplicant(archive, error);
}

BView* RebuildReplicant(BMessage* archive, std::string* error)
{
	const char* className;
	if (archive->FindString(B_CLASS_FIELD, &className) != B_OK) {
		*error = "archive names no class";
		return NULL;
	}
	const char* signature;
	if (archive->FindString(B_ADD_ON_FIELD, &signature) != B_OK)
		signature = NULL;
	std::string what = std::string("replicant ") + className
		+ (signature != NULL ? std::string(" of ") + signature : std::string());

	errno = B_OK;
	BArchivable* object = instantiate_object(archive);
	if (object == NULL) {
		*error = "cannot rebuild " + what + ": " + DescribeStatus(errno);
		return NULL;
	}
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		delete object;
		*error = "cannot rebuild " + what + ": it is not a view";
		return NULL;
	}
	if (!usable_frame(view->Frame())) {
		delete view;
		*error = "cannot rebuild " + what + ": its frame is not a usable size";
		return NULL;
	}
	return view;
}
