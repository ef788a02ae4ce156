/*
 * Loads the set through libprefs with XDG_CONFIG_HOME pointed at configDir, which stays so after
 * the return.
 */
#include "ProgramSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

void with_program_settings(const std::string& configDir,
	const std::function<void(PrefSet*)>& fn, bool save)
{
	setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
	PrefApp* app = nullptr;
	ASSERT_EQ(PREFInit("x-vnd.korvane-Morphodrome", &app), B_OK);
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(app, "settings", true, &set), B_OK);
	// A failed ASSERT in fn leaves only fn; the save and release still run.
	fn(set);
	if (save) {
		EXPECT_EQ(PREFSaveSet(set), B_OK);
	}
	PREFDisposeSet(&set);
	PREFShutdown(app);
}
