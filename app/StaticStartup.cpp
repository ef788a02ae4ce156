/* Opens the preferences store when the program image is loaded, before main (or inside a
   replicant host), and closes it when the image goes. Clock views get their options window
   from here on, in a host too. */
#include "AppGlobals.h"
#include "OptionsWindow.h"

#include <cstdio>

namespace {

struct StaticStartup {
	StaticStartup()
	{
		printf("creating %s\n", MORPHODROME_PREFS_APP);
		gPrefs.app = NULL;
		gPrefs.status = PREFInit(MORPHODROME_PREFS_APP, &gPrefs.app);
		gSettings.owner = &gPrefs;
		printf("set_name = %s\n", MORPHODROME_SETTINGS_SET);
		gSettings.set = NULL;
		printf("loading!\n");
		// Runs even after a failed PREFInit; main judges both results.
		gSettings.status = PREFLoadSet(gPrefs.app, MORPHODROME_SETTINGS_SET, true,
			&gSettings.set);
		// A host's output, or a pipe, should see the lines even if the process dies later.
		fflush(stdout);
		OptionsWindow::InstallForClockViews();
	}

	~StaticStartup()
	{
		if (gSettings.set != NULL)
			PREFDisposeSet(&gSettings.set);
		if (gPrefs.app != NULL)
			PREFShutdown(gPrefs.app);
	}
};

StaticStartup sStartup;

}
