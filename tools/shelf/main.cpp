// morphodrome-shelf: a window that takes replicants dropped on it, shows them and keeps them
// across its restarts, as a desktop shelf does; or, with --desktop, the desktop itself.
#include "ReplicantLoader.h"
#include "ShelfStore.h"
#include "ShelfWindow.h"
#include "StoreClaim.h"

#include <Application.h>
#include <ArgumentParser.h>

#include <cmath>
#include <cstdio>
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

// "X,Y", both finite, and nothing after.
bool parse_point(const char* text, float* x, float* y)
{
	int end = 0;
	return sscanf(text, "%f,%f%n", x, y, &end) == 2 && text[end] == '\0' && std::isfinite(*x)
		&& std::isfinite(*y);
}

}  // namespace

int main(int argc, char** argv)
{
	bool at = false;
	bool desktop = false;
	float x = 400;
	float y = 300;
	BPrivate::ArgumentParser parser("morphodrome-shelf", kUsage);
	parser.AddHelp(kUsage);
	parser.AddVersion(MORPHODROME_VERSION);
	parser.AddValue("at", "X,Y", [&](const char* value) {
		at = parse_point(value, &x, &y);
		return at;
	});
	parser.AddFlag("desktop", [&] { desktop = true; });
	parser.SetForeignOptions(BApplication::ToolkitOptionLength);
	int status;
	if (!parser.Parse(argc, argv, &status))
		return status;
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
