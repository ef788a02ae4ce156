// The clock's executable. It answers --help and --version itself, before the program image
// is loaded: loading it runs the image's start-up, which prints its lines and opens the
// settings. Then it loads the image its installation registers and runs the clock there.
#include "AppGlobals.h"
#include "ClockMain.h"

#include <Application.h>
#include <ImageRegistry.h>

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
	"go on to the toolkit.\n";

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

	std::string registry = BPrivate::InstalledImageRegistry();
	std::string image;
	status_t status = BPrivate::FindImageInRegistry(registry.c_str(), MORPHODROME_SIGNATURE,
		&image);
	if (status != B_OK) {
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
