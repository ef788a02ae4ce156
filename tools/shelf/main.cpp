// morphodrome-shelf: a window that takes replicants dropped on it, shows them and keeps them
// across its restarts, as a desktop shelf does; or, with --desktop, the desktop itself.
//   morphodrome-shelf [--at X,Y] [--desktop]
#include "QuitOnSignal.h"
#include "ShelfStore.h"
#include "ShelfWindow.h"

#include <Application.h>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "usage: morphodrome-shelf [--at X,Y] [--desktop]\n";

}  // namespace

int main(int argc, char** argv)
{
	BlockQuitSignals();
	bool at = false;
	bool desktop = false;
	float x = 400;
	float y = 300;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--at") == 0 && i + 1 < argc
			&& sscanf(argv[i + 1], "%f,%f", &x, &y) == 2) {
			at = true;
			i++;
			continue;
		}
		if (strcmp(argv[i], "--desktop") == 0) {
			desktop = true;
			continue;
		}
		fputs(kUsage, stderr);
		return 2;
	}
	if (!BApplication::DisplayAvailable()) {
		fprintf(stderr, "morphodrome-shelf: no display to show the shelf on\n");
		return 1;
	}

	BApplication app("application/x-vnd.korvane-MorphodromeShelf");
	QuitOnSignals();
	ShelfStore store(std::string(), desktop);
	// The desktop takes its screen from the point (the main screen without one); a window
	// comes back where it was, unless told where.
	BRect frame;
	if (desktop) {
		if (at)
			frame = BRect(x, y, x, y);
	} else {
		frame = BRect(x, y, x + 479, y + 299);
		BRect stored;
		if (store.ReadWindowFrame(&stored) == B_OK)
			frame = stored;
		if (at)
			frame.OffsetTo(x, y);
	}
	ShelfWindow* window = new ShelfWindow(frame, std::move(store), desktop);
	window->RestoreReplicants();
	window->Show();
	app.Run();
	return 0;
}
