// Fuzzes a replicant host's path from the bytes another program sends to a view: unflatten,
// the host's checks, the Instantiate lookup through the image registry, the class's own
// checks and the view's construction. The window is left out: a view that comes back is
// checked for a usable frame and deleted.
#include "MorphodromeView.h"
#include "ReplicantLoader.h"

#include <ImageRegistry.h>
#include <Message.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string gRegistry;

void
remove_registry()
{
	std::error_code ignored;
	std::filesystem::remove_all(gRegistry, ignored);
}

}	// namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// This executable holds the class, so the registry names it for the clock's signature.
	char self[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		abort();
	self[length] = '\0';
	gRegistry = (std::filesystem::temp_directory_path() / "replicant-fuzz-XXXXXX").string();
	if (mkdtemp(gRegistry.data()) == NULL)
		abort();
	atexit(remove_registry);
	if (BPrivate::RegisterImage(gRegistry.c_str(), "application/x-vnd.korvane-Morphodrome", self)
		!= B_OK)
		abort();
	setenv("MORPHODROME_IMAGE_REGISTRY", gRegistry.c_str(), 1);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage archive;
	std::string error;
	BView* view = RebuildReplicant(data, size, &archive, &error);
	if (view == NULL) {
		// Every refusal says why.
		if (error.empty())
			abort();
		return 0;
	}
	BRect frame = view->Frame();
	BRect bounds = view->Bounds();
	if (!std::isfinite(frame.left) || !std::isfinite(frame.right) || !frame.IsValid()
		|| frame.Width() >= kMaxReplicantViewSide || frame.Height() >= kMaxReplicantViewSide
		|| bounds.Width() != frame.Width())
		abort();
	// What the window would do first: ask for the archive when the view is dragged on.
	BMessage again;
	view->Archive(&again, true);
	const char* name;
	if (again.FindString("wColor", &name) != B_OK || strlen(name) > 127)
		abort();
	delete view;
	return 0;
}
