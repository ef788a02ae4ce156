/* The host's side of a replicant: from the bytes another program sent to a view that can go
   into a window, or a one-line reason why not. Nothing in the bytes is trusted. */
#ifndef REPLICANT_LOADER_H
#define REPLICANT_LOADER_H

#include <SupportDefs.h>

#include <string>

class BMessage;
class BView;

// Archives larger than this are refused before they are read.
constexpr size_t kMaxReplicantArchiveSize = 1 << 20;
// A replicant's frame must fit this many pixels each way.
constexpr float kMaxReplicantViewSide = 4096;
// Names from an archive are shown cut to this many characters.
constexpr size_t kMaxShownNameLength = 80;

// Unflattens the bytes into archive: B_OK, or a failure with *error saying why.
status_t UnflattenReplicant(const void* bytes, size_t size, BMessage* archive,
	std::string* error);

// Unflattens the bytes into archive and rebuilds the view. NULL with *error set when the
// bytes are no archive, the archive names no class or an unknown program, the class refuses
// it, or the object made is not a view of a usable size.
BView* RebuildReplicant(const void* bytes, size_t size, BMessage* archive, std::string* error);
BView* RebuildReplicant(BMessage* archive, std::string* error);

// A status code by its constant's name ("B_BAD_VALUE"), for the host's messages.
std::string DescribeStatus(status_t status);
// The words with the code's name after them: "it cannot be opened (B_PERMISSION_DENIED)".
std::string WithStatusName(const std::string& words, status_t status);

// A name that came from elsewhere, fit for one line: control characters as '?', and cut
// to kMaxShownNameLength characters with "..." when longer.
std::string ShownName(const std::string& name);

#endif
