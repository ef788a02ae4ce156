// The command-line tool against settings directories of a test's own: the tool as a
// process, and the test's own view of the same files through the store, to make values the
// tool cannot and to look at what it left.
#ifndef PREFS_TOOL_FIXTURE_H
#define PREFS_TOOL_FIXTURE_H

#include "ToolProcess.h"

#include <libprefs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class PrefsToolTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The environment the tool runs with: the test's settings directories, no add-on.
	std::vector<std::string> Environment() const;
	ProcessResult Tool(const std::vector<std::string>& arguments, const std::string& input = "");

	// Every path below the test's directory with its kind, size, modification time and
	// bytes, one a line: equal before and after means nothing changed.
	std::string Tree() const;
	std::string File(const std::string& path) const;

	// A set of the test's own registration, loaded through the store.
	PrefSet* LoadSet(const std::string& app, const std::string& set, bool user = true);
	std::string UserSettings() const { return fRoot + "/user"; }
	std::string CommonSettings() const { return fRoot + "/common"; }
	std::string SetPath(const std::string& app, const std::string& set) const
	{
		return UserSettings() + "/_LP_" + app + "/" + set;
	}

	std::string fRoot;
};

#endif
