#include "ClockMain.h"

#include "AppGlobals.h"
#include "GlyphSet.h"
#include "MyApplication.h"

#include <Application.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kWithoutDisplay[] =
	"the clock needs a desktop. morphodrome-face renders the face to a PNG without one.";

}

int
morphodrome_main(int argc, char** argv)
{
	// While the display is checked and the toolkit starts; the view takes them.
	prepare_glyph_set();
	if (gPrefs.status != B_OK) {
		puts("Cannot initialize preferences");
		exit(1);
	}
	if (gSettings.status != B_OK) {
		puts("Cannot get settings");
		exit(1);
	}
	// Before the display check: "-display" names the display to check.
	BApplication::SetToolkitArguments(argc, argv);
	// The toolkit would abort without a word a user could act on.
	std::string problem = BApplication::DisplayProblem();
	if (!problem.empty()) {
		printf("%s: %s\n", problem.c_str(), kWithoutDisplay);
		exit(1);
	}

	{
		MyApplication application;
		application.Run();
	}
	return 0;
}
