// morphodrome-shelf: a window that takes replicants dropped on it, shows them and keeps them
// across its restarts, as a desktop shelf does.
//   morphodrome-shelf [--at X,Y]
#include "ShelfStore.h"
#include "ShelfWindow.h"

#include <Application.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	float x = 400;
	float y = 300;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--at") == 0 && i + 1 < argc
			&& sscanf(argv[i + 1], "%f,%f", &x, &y) == 2) {
			i++;
			continue;
		}
		fprintf(stderr, "usage: morphodrome-shelf [--at X,Y]\n");
		return 2;
	}
	if (!BApplication::DisplayAvailable()) {
		fprintf(stderr, "morphodrome-shelf: no display to show the shelf on\n");
		return 1;
	}

	BApplication app("application/x-vnd.korvane-MorphodromeShelf");
	ShelfWindow* window = new ShelfWindow(BRect(x, y, x + 479, y + 299), ShelfStore());
	window->RestoreReplicants();
	window->Show();
	app.Run();
	return 0;
}
