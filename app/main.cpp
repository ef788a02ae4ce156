#include "AppGlobals.h"
#include "DisplayCheck.h"
#include "MyApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int
main(int, char**)
{
	if (gPrefs.status != B_OK) {
		puts("Cannot initialize preferences");
		exit(1);
	}
	if (gSettings.status != B_OK) {
		puts("Cannot get settings");
		exit(1);
	}
	// The toolkit would abort without a word a user could act on.
	std::string problem = display_problem();
	if (!problem.empty()) {
		puts(problem.c_str());
		exit(1);
	}

	{
		MyApplication application;
		application.Run();
	}
	return 0;
}
