/*
 * Rebuilds a view from the flattened bytes of an archived replicant, or from an archive already
 * read, and explains in words why it could not. The bytes are checked for size and unflattened
 * into the caller's message, the object is instantiated from it, and the result must be a view
 * with a usable frame. Each failing step returns no view and sets the error text; on success that
 * text is left untouched. Names taken from the archive are shortened and stripped of control
 * characters before they enter a message.
 */
#include "ReplicantLoader.h"

#include <Archivable.h>
#include <Errors.h>
#include <ImageRegistry.h>
#include <InstantiationPrivate.h>
#include <Message.h>
#include <View.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool usable_frame(const BRect& frame)
{
	const float values[] = {frame.left, frame.top, frame.right, frame.bottom};
	// NaN and infinities are turned away first, so the comparisons below work on ordinary numbers.
	for (float value : values) {
		if (!std::isfinite(value))
			return false;
	}
	return frame.IsValid() && frame.Width() < kMaxReplicantViewSide
		&& frame.Height() < kMaxReplicantViewSide;
}

std::string unflatten_problem(status_t status)
{
	switch (status) {
		case B_NOT_A_MESSAGE:
			return WithStatusName("the bytes are not a flattened message", status);
		case B_BAD_VALUE:
		case B_BAD_DATA:
			return WithStatusName("the message is damaged or cut short", status);
		case B_NO_MEMORY:
			return WithStatusName("there is not enough memory to read it", status);
		default:
			return WithStatusName("the message cannot be read", status);
	}
}

// Why instantiate_object gave no object, from its code and what the archive names.
std::string instantiation_problem(status_t status, const char* className,
	const char* signature)
{
	std::string symbol;
	switch (status) {
		case B_BAD_VALUE:
			// B_BAD_VALUE covers several causes, so the checks on the names are repeated here to
			// tell them apart. What passes them all is put down to the class itself.
			if (strlen(className) > BPrivate::kMaxClassNameLength) {
				return WithStatusName("its class name is longer than "
					+ std::to_string(BPrivate::kMaxClassNameLength) + " characters", status);
			}
			if (!BPrivate::InstantiationSymbol(className, &symbol))
				return WithStatusName("its class name is no C++ class name", status);
			if (signature != NULL && !BPrivate::IsValidSignature(signature))
				return WithStatusName("its signature is no application signature", status);
			return WithStatusName("the class refused the archive", status);
		case B_LAUNCH_FAILED_APP_NOT_FOUND:
			return WithStatusName("no program is registered for the signature", status);
		case B_BAD_DATA:
			return WithStatusName("the registry entry of the signature is damaged", status);
		case B_NAME_NOT_FOUND:
			return WithStatusName(signature != NULL ? "the program has no such class"
				: "no program loaded here has such a class", status);
		case B_ENTRY_NOT_FOUND:
			return WithStatusName("the program's image is missing", status);
		case B_NOT_AN_EXECUTABLE:
		case B_MISSING_LIBRARY:
		case B_MISSING_SYMBOL:
			return WithStatusName("the program's image cannot be loaded", status);
		case B_NO_MEMORY:
			return WithStatusName("there is not enough memory to rebuild it", status);
		default:
			return WithStatusName("it cannot be rebuilt", status);
	}
}

}  // namespace

std::string DescribeStatus(status_t status)
{
	if (const char* name = status_name(status))
		return name;
	return "unnamed code " + std::to_string(status);
}

std::string WithStatusName(const std::string& words, status_t status)
{
	return words + " (" + DescribeStatus(status) + ")";
}

std::string ShownName(const std::string& name)
{
	std::string shown;
	// The cut counts bytes, and "..." is added only when something was cut. The cast keeps bytes
	// from 0x80 up, as in UTF-8 names, from being taken for control characters.
	for (char c : name.substr(0, kMaxShownNameLength))
		shown += (unsigned char)c < 0x20 || c == 0x7f ? '?' : c;
	if (name.size() > kMaxShownNameLength)
		shown += "...";
	return shown;
}

status_t UnflattenReplicant(const void* bytes, size_t size, BMessage* archive,
	std::string* error)
{
	if (size > kMaxReplicantArchiveSize) {
		*error = "archive too large (" + std::to_string(size) + " bytes, at most "
			+ std::to_string(kMaxReplicantArchiveSize) + ")";
		return B_BAD_DATA;
	}
	if (size == 0) {
		*error = "damaged archive: there are no bytes";
		return B_BAD_DATA;
	}
	status_t status = archive->Unflatten((const char*)bytes, (ssize_t)size);
	if (status != B_OK)
		*error = "damaged archive: " + unflatten_problem(status);
	return status;
}

// The archive belongs to the caller and stays filled after the call, even when the view could not
// be rebuilt from it.
BView* RebuildReplicant(const void* bytes, size_t size, BMessage* archive, std::string* error)
{
	if (UnflattenReplicant(bytes, size, archive, error) != B_OK)
		return NULL;
	return RebuildReplicant(archive, error);
}

BView* RebuildReplicant(BMessage* archive, std::string* error)
{
	const char* className;
	// The string found stays inside the message, so className and signature are valid only while
	// the archive keeps those fields.
	if (archive->FindString(B_CLASS_FIELD, &className) != B_OK) {
		*error = "archive names no class";
		return NULL;
	}
	const char* signature;
	// The signature is optional; NULL also selects the wording for a class sought among the
	// programs already loaded.
	if (archive->FindString(B_ADD_ON_FIELD, &signature) != B_OK)
		signature = NULL;
	std::string what = "replicant " + ShownName(className)
		+ (signature != NULL ? " of " + ShownName(signature) : std::string());

	// The reason for a failure is read from errno, so an earlier call's code must not be left in
	// it.
	errno = B_OK;
	BArchivable* object = instantiate_object(archive);
	if (object == NULL) {
		*error = "cannot rebuild " + what + ": "
			+ instantiation_problem(errno, className, signature);
		return NULL;
	}
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		// The object is ours once instantiated, so it is deleted on each path that does not return
		// it.
		delete object;
		*error = "cannot rebuild " + what + ": it is not a view";
		return NULL;
	}
	if (!usable_frame(view->Frame())) {
		delete view;
		*error = "cannot rebuild " + what + ": its frame is not a usable size";
		return NULL;
	}
	// The caller now owns the view.
	return view;
}
