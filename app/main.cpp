// The clock's executable. It answers --help and --version itself, and makes sure that one
// clock runs for the user, before the program image is loaded: loading it runs the image's
// start-up, which prints its lines and opens the settings. Then it loads the image its
// installation registers and runs the clock there.
#include "AppGlobals.h"
#include "ClockMain.h"

#include <Application.h>
#include <Errors.h>
#include <ImageRegistry.h>
#include <Roster.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
	"usage: morphodrome [--help] [--version] [toolkit options]\n"
	"Shows the Morphodrome clock, whose digits melt from one second into the next.\n"
	"\n"
	"  --help      show this text\n"
	"  --version   show the version\n"
	"\n"
	"Options of the toolkit and of session managers, such as -display NAME or -session ID,\n"
	"go on to the toolkit.\n"
	"\n"
	"One clock runs for each user: started again, it shows the running clock's window.\n";

const char* name_of(status_t status)
{
	const char* name = status_name(status);
	return name != NULL ? name : "unknown failure";
}

// The settings are the user's, so the clock is too: the first start claims it, and a
// later one asks the running clock to show its window. False when this process is to run
// no clock, with *status its exit status.
bool claim_the_clock(int* status)
{
	for (;;) {
		status_t claim = be_roster->ClaimExclusiveLaunch(MORPHODROME_SIGNATURE);
		if (claim == B_OK)
			return true;
		if (claim != B_ALREADY_RUNNING) {
			// A clock all the same, rather than none.
			fprintf(stderr, "morphodrome: cannot make sure that only one clock runs (%s)\n",
				name_of(claim));
			return true;
		}
		team_id team = -1;
		status_t asked = be_roster->Launch(MORPHODROME_SIGNATURE, (BMessage*)NULL, &team);
		if (asked == B_ALREADY_RUNNING) {
			printf("morphodrome: the clock already runs (process %d); its window is shown\n",
				(int)team);
			*status = 0;
			return false;
		}
		// Otherwise it ended meanwhile, and the claim is free again.
		if (asked != B_LAUNCH_FAILED_APP_NOT_FOUND) {
			fprintf(stderr, "morphodrome: the clock already runs, but does not answer (%s)\n",
				name_of(asked));
			*status = 1;
			return false;
		}
	}
}

}  // namespace

int
main(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(argv[i], "--version") == 0) {
			printf("morphodrome %s\n", MORPHODROME_VERSION);
			return 0;
		}
		int32 length = BApplication::ToolkitOptionLength(argv[i]);
		if (length == 0 || length > argc - i) {
			fprintf(stderr, "morphodrome: %s %s\n%s", length == 0 ? "unknown argument"
				: "missing value for", argv[i], kUsage);
			return 2;
		}
		i += length - 1;
	}

	int status;
	if (!claim_the_clock(&status))
		return status;

	std::string registry = BPrivate::InstalledImageRegistry();
	std::string image;
	if (BPrivate::FindImageInRegistry(registry.c_str(), MORPHODROME_SIGNATURE, &image) != B_OK) {
		fprintf(stderr, "morphodrome: no program image registered in %s\n", registry.c_str());
		return 1;
	}
	// Global, as if linked: hosts of its replicants in this process find its classes.
	void* handle = dlopen(image.c_str(), RTLD_NOW | RTLD_GLOBAL);
	if (handle == NULL) {
		fprintf(stderr, "morphodrome: %s\n", dlerror());
		return 1;
	}
	auto run = reinterpret_cast<int (*)(int, char**)>(dlsym(handle, MORPHODROME_MAIN_SYMBOL));
	if (run == NULL) {
		fprintf(stderr, "morphodrome: %s has no %s\n", image.c_str(), MORPHODROME_MAIN_SYMBOL);
		return 1;
	}
	return run(argc, argv);
}
