// morphodrome-shelf: a window that takes replicants dropped on it, shows them and keeps them
// across its restarts, as a desktop shelf does; or, with --desktop, the desktop itself.
#include "ReplicantLoader.h"
#include "ShelfStore.h"
#include "ShelfWindow.h"
#include "StoreClaim.h"

#include <Application.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
	"usage: morphodrome-shelf [--at X,Y] [--desktop] [--help] [--version] [toolkit options]\n"
	"Shows a shelf that takes replicants, such as the clock dragged out of morphodrome by\n"
	"its dragger, and keeps them across its restarts.\n"
	"\n"
	"  --at X,Y    place the shelf's left-top corner at X,Y on the screen (default 400,300, or\n"
	"              where it was last); with --desktop, the screen that holds X,Y\n"
	"  --desktop   be the desktop: cover the work area, below every other window\n"
	"  --help      show this text\n"
	"  --version   show the version\n"
	"\n"
	"Options of the toolkit and of session managers, such as -display NAME or -session ID,\n"
	"go on to the toolkit.\n";

}  // namespace

int main(int argc, char** argv)
{
	bool at = false;
	bool desktop = false;
	float x = 400;
	float y = 300;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(argv[i], "--version") == 0) {
			printf("morphodrome-shelf %s\n", MORPHODROME_VERSION);
			return 0;
		}
		if (strcmp(argv[i], "--at") == 0) {
			if (i + 1 >= argc || sscanf(argv[i + 1], "%f,%f", &x, &y) != 2) {
				fprintf(stderr, "morphodrome-shelf: --at needs X,Y\n%s", kUsage);
				return 2;
			}
			at = true;
			i++;
			continue;
		}
		if (strcmp(argv[i], "--desktop") == 0) {
			desktop = true;
			continue;
		}
		int32 length = BApplication::ToolkitOptionLength(argv[i]);
		if (length == 0 || length > argc - i) {
			fprintf(stderr, "morphodrome-shelf: %s %s\n%s", length == 0 ? "unknown argument"
				: "missing value for", argv[i], kUsage);
			return 2;
		}
		i += length - 1;
	}
	BApplication::SetToolkitArguments(argc, argv);
	std::string problem = BApplication::DisplayProblem();
	if (!problem.empty()) {
		fprintf(stderr, "morphodrome-shelf: no display to show the shelf on: %s\n",
			problem.c_str());
		return 1;
	}
	// Only X lets a window be the desktop's backdrop; a compositor keeps that to itself.
	if (desktop && BApplication::DisplayIsWayland()) {
		fprintf(stderr, "morphodrome-shelf: the desktop needs an X display (XWayland under "
			"Wayland)\n");
		return 1;
	}

	BApplication app("application/x-vnd.korvane-MorphodromeShelf");
	ShelfStore store(std::string(), desktop);
	StoreClaim claim(store.Directory());
	if (claim.InitCheck() == B_BUSY) {
		fprintf(stderr, "morphodrome-shelf: another %s already keeps the replicants of %s\n",
			desktop ? "desktop" : "shelf", store.Directory().c_str());
		return 1;
	}
	if (claim.InitCheck() != B_OK) {
		fprintf(stderr, "morphodrome-shelf: %s\n",
			WithStatusName("cannot claim " + store.Directory(), claim.InitCheck()).c_str());
	}
	// The desktop takes its screen from the point (the main screen without one); a window
	// comes back where it was, unless told where.
	BRect frame;
	BRect loaded;
	if (desktop) {
		if (at)
			frame = BRect(x, y, x, y);
	} else {
		frame = BRect(x, y, x + 479, y + 299);
		BRect stored;
		if (store.ReadWindowFrame(&stored) == B_OK)
			frame = stored;
		loaded = frame;
		if (at)
			frame.OffsetTo(x, y);
	}
	ShelfWindow* window = new ShelfWindow(frame, loaded, std::move(store), desktop);
	window->RestoreReplicants();
	window->Show();
	app.Run();
	return 0;
}
