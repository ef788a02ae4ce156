// morphodrome-prefs as a user runs it, against real files: each command's main path and
// its errors, reading that makes nothing, bad values that change nothing, processes that
// set at once, and watching a set another process changes.
#include "PrefsToolFixture.h"

#include "Waits.h"

#include <OS.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tool is run as a real process against settings directories of the test's own, and judged by
// its exit status, its output and the files it leaves. Simple commands go through tables of cases,
// where one row often relies on what earlier rows stored. The tests of refusals take a snapshot of
// the whole settings tree and compare it after each command or group of commands. Concurrent
// setting and watching use background processes instead; the watch tests poll the output, since a
// change shows there only some time after it is made.
struct Case {
	std::vector<std::string> arguments;
	// In the tables, 0 is success, 1 means that the named application, set or value does not
	// exist, 2 is bad usage, and 3 is a refusal by the store.
	int status;
	// The whole standard output, unless NULL.
	const char* output;
	// A part of standard error ("" for an empty one).
	const char* errors;
};

// Runs the cases strictly in order and goes on after a failure, so one wrong row can make later
// rows that build on it fail too. The tool comes in as a function because the fixture's Tool is a
// protected member that a free function cannot call.
void
run_cases(const std::vector<Case>& cases,
	const std::function<ProcessResult(const std::vector<std::string>&)>& tool)
{
	for (const Case& c : cases) {
		std::string line;
		for (const std::string& argument : c.arguments)
			line += " " + argument;
		// Puts the whole command line in the failure message, since every row fails at the same
		// source lines.
		SCOPED_TRACE("morphodrome-prefs" + line);
		ProcessResult run = tool(c.arguments);
		EXPECT_EQ(run.status, c.status) << run.errors;
		if (c.output != NULL) {
			EXPECT_EQ(run.output, c.output);
		}
		// An empty expectation needs a branch of its own: find("") succeeds on any text, so the
		// search below would accept every error message.
		if (c.errors[0] == '\0') {
			EXPECT_EQ(run.errors, "");
		} else {
			EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
		}
	}
}

}	// namespace

TEST_F(PrefsToolTest, EveryCommandAndItsErrors)
{
	// Wraps the fixture's member so that run_cases can call it with the arguments alone, with
	// empty standard input.
	auto tool = [this](const std::vector<std::string>& arguments) { return Tool(arguments); };
	// The order of the rows matters. For example "on" is set as a bool, replaced by the int32 7,
	// deleted, and then missing for the second delete. Sizes in the listing count stored bytes, so
	// "Red" takes 4 with its NUL, and the hex 0x7fffffff reads back as 2147483647. User and common
	// settings are separate: "shared" is found only with --common. remove-app takes no --common
	// and empties both. After "--" the word --common is the value being set, so that row writes to
	// the user's set.
	run_cases({
		{{"apps"}, 0, "", ""},
		{{"sets", "x-app"}, 1, "", "no application \"x-app\""},
		{{"list", "x-app", "prefs"}, 1, "", "no application \"x-app\""},
		{{"set", "x-app", "prefs", "name", "string", "Red"}, 0, "", ""},
		{{"set", "x-app", "prefs", "on", "bool", "true"}, 0, "", ""},
		{{"set", "x-app", "prefs", "small", "int8", "-128"}, 0, "", ""},
		{{"set", "x-app", "prefs", "short", "int16", "-2"}, 0, "", ""},
		{{"set", "x-app", "prefs", "count", "int32", "0x7fffffff"}, 0, "", ""},
		{{"set", "x-app", "prefs", "big", "int64", "-9223372036854775808"}, 0, "", ""},
		{{"set", "x-app", "prefs", "byte", "uint8", "255"}, 0, "", ""},
		{{"set", "x-app", "prefs", "word", "uint16", "65535"}, 0, "", ""},
		{{"set", "x-app", "prefs", "long", "uint32", "4294967295"}, 0, "", ""},
		{{"set", "x-app", "prefs", "huge", "uint64", "18446744073709551615"}, 0, "", ""},
		{{"set", "x-app", "prefs", "level", "float", "0.1"}, 0, "", ""},
		{{"set", "x-app", "prefs", "ratio", "double", "-0"}, 0, "", ""},
		{{"set", "x-app", "prefs", "frame", "rect", "50, 50, 274, 114.5"}, 0, "", ""},
		{{"set", "x-app", "prefs", "at", "point", "-1,2"}, 0, "", ""},
		{{"set", "x-app", "prefs", "tint", "color", "255,20,147,255"}, 0, "", ""},
		{{"set", "x-app", "prefs", "blob", "raw", "00ff10"}, 0, "", ""},
		{{"set", "x-app", "prefs", "other", "raw:0x4d534747", "0102"}, 0, "", ""},
		{{"list", "x-app", "prefs"}, 0,
			"name string 4\non bool 1\nsmall int8 1\nshort int16 2\ncount int32 4\n"
			"big int64 8\nbyte uint8 1\nword uint16 2\nlong uint32 4\nhuge uint64 8\n"
			"level float 4\nratio double 8\nframe rect 16\nat point 8\ntint color 4\n"
			"blob raw 3\nother raw:0x4d534747 2\n", ""},
		{{"get", "x-app", "prefs", "name"}, 0, "Red\n", ""},
		{{"get", "x-app", "prefs", "on"}, 0, "true\n", ""},
		{{"get", "x-app", "prefs", "count"}, 0, "2147483647\n", ""},
		{{"get", "x-app", "prefs", "big"}, 0, "-9223372036854775808\n", ""},
		{{"get", "x-app", "prefs", "huge"}, 0, "18446744073709551615\n", ""},
		{{"get", "x-app", "prefs", "level"}, 0, "0.1\n", ""},
		{{"get", "x-app", "prefs", "ratio"}, 0, "-0\n", ""},
		{{"get", "x-app", "prefs", "frame"}, 0, "50,50,274,114.5\n", ""},
		{{"get", "x-app", "prefs", "at"}, 0, "-1,2\n", ""},
		{{"get", "x-app", "prefs", "tint"}, 0, "255,20,147,255\n", ""},
		{{"get", "x-app", "prefs", "other"}, 0, "0102\n", ""},
		{{"get", "x-app", "prefs", "absent"}, 1, "", "no value \"absent\""},
		{{"get", "x-app", "elsewhere", "name"}, 1, "", "no set \"elsewhere\""},
		{{"get", "x-app", "prefs", "name", "--common"}, 1, "", "no common application"},
		// A new value of another type replaces the old one.
		{{"set", "x-app", "prefs", "on", "int32", "7"}, 0, "", ""},
		{{"get", "x-app", "prefs", "on"}, 0, "7\n", ""},
		{{"delete", "x-app", "prefs", "on"}, 0, "", ""},
		{{"delete", "x-app", "prefs", "on"}, 1, "", "no value \"on\""},
		{{"delete", "x-app", "elsewhere", "on"}, 1, "", "no set \"elsewhere\""},
		{{"set", "x-app", "two", "k", "string", "a b\tc"}, 0, "", ""},
		{{"dump", "x-app", "two"}, 0, "k string a b\\tc\n", ""},
		{{"sets", "x-app"}, 0, "prefs\ntwo\n", ""},
		{{"set", "x-app", "shared", "k", "uint8", "1", "--common"}, 0, "", ""},
		{{"sets", "x-app", "--common"}, 0, "shared\n", ""},
		{{"get", "x-app", "shared", "k", "--common"}, 0, "1\n", ""},
		{{"get", "x-app", "shared", "k"}, 1, "", "no set \"shared\""},
		{{"set", "x-other", "prefs", "k", "bool", "false"}, 0, "", ""},
		{{"apps"}, 0, "x-app\nx-other\n", ""},
		{{"apps", "--common"}, 0, "x-app\n", ""},
		{{"remove-set", "x-app", "two"}, 0, "", ""},
		{{"remove-set", "x-app", "two"}, 1, "", "no set \"two\""},
		{{"sets", "x-app"}, 0, "prefs\n", ""},
		{{"remove-app", "x-app"}, 0, "", ""},
		{{"get", "x-app", "prefs", "name"}, 1, "", "no set \"prefs\""},
		{{"get", "x-app", "shared", "k", "--common"}, 1, "", "no common set \"shared\""},
		{{"remove-app", "x-nobody"}, 1, "", "no application \"x-nobody\""},
		// The store's refusals, with its codes named.
		{{"set", "x/app", "prefs", "k", "bool", "true"}, 3, "", "B_BAD_VALUE"},
		{{"set", "x-app", "a/../b", "k", "bool", "true"}, 3, "", "B_BAD_VALUE"},
		// Bad usage.
		{{}, 2, "", "morphodrome-prefs: no command\nusage: morphodrome-prefs COMMAND"},
		{{"frob"}, 2, "", "morphodrome-prefs: unknown command 'frob'\nusage: morphodrome-prefs "
			"COMMAND"},
		{{"--common", "apps"}, 2, "", "unknown option '--common'\nusage: morphodrome-prefs "
			"COMMAND"},
		{{"get", "x-app", "prefs"}, 2, "", "missing arguments"},
		{{"get", "x-app", "prefs", "k", "more"}, 2, "", "morphodrome-prefs: unexpected "
			"argument 'more'\nusage: morphodrome-prefs get APP SET KEY [--common]\n"},
		{{"list", "x-app", "prefs", "--json"}, 2, "", "morphodrome-prefs: unknown option "
			"'--json'\nusage: morphodrome-prefs list APP SET [--common]\n"},
		{{"remove-app", "x-app", "--common"}, 2, "", "unknown option '--common'"},
		{{"sets", "x-app", "--common=yes"}, 2, "", "option '--common' takes no value"},
		{{"set", "x-app", "prefs", "k", "int32", "1", "--", "--common"}, 2, "",
			"unexpected argument '--common'"},
		// After --, a value may look like an option.
		{{"set", "x-app", "prefs", "--", "k", "string", "--common"}, 0, "", ""},
		{{"get", "x-app", "prefs", "k"}, 0, "--common\n", ""},
		{{"--version"}, 0, "morphodrome-prefs " MORPHODROME_VERSION "\n", ""},
	}, tool);
}

TEST_F(PrefsToolTest, TheStoreRefusingNamesItsCode)
{
	// Makes the application's directory, in which the FIFO and the damaged file are then placed.
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "bool", "true"}).status, 0);
	// A FIFO where a set file should be, and a set whose file holds no message.
	ASSERT_EQ(mkfifo((SetPath("x-app", "fifo")).c_str(), 0600), 0);
	{
		// The block closes the stream, so the bytes are on disk before the tool reads them.
		std::ofstream damaged(SetPath("x-app", "damaged"), std::ios::binary);
		// The length is given because the text has NULs in it: 4 bytes and then the 8 of
		// "garbage!" make 12.
		damaged.write("\x08\0\0\0garbage!", 12);
	}
	auto tool = [this](const std::vector<std::string>& arguments) { return Tool(arguments); };
	run_cases({
		{{"set", "x-app", "fifo", "k", "bool", "true"}, 3, "", "PREF_ERR_NOT_A_FILE"},
		{{"get", "x-app", "damaged", "k"}, 3, "", "B_NO_MEMORY"},
		{{"set", "x-app", "damaged", "k", "bool", "true"}, 3, "", "B_NO_MEMORY"},
	}, tool);
	// Neither the refused get nor the refused set may touch the file. The expected string needs
	// its length as well, or it would end at the first NUL.
	EXPECT_EQ(File(SetPath("x-app", "damaged")), std::string("\x08\0\0\0garbage!", 12));
}

TEST_F(PrefsToolTest, HelpForTheToolAndEveryCommand)
{
	ProcessResult help = Tool({"--help"});
	EXPECT_EQ(help.status, 0);
	// rfind from position 0 can match only at the start, so this checks that the output begins
	// with the usage line.
	EXPECT_EQ(help.output.rfind("usage: morphodrome-prefs COMMAND", 0), 0u) << help.output;
	// Each command with the usage text its own help must open with. A new command or option has to
	// be added here for its help to be checked.
	const std::vector<std::pair<std::string, std::string>> commands = {
		{"apps", "apps [--common]"}, {"sets", "sets APP [--common]"},
		{"list", "list APP SET [--common]"}, {"get", "get APP SET KEY [--common]"},
		{"set", "set APP SET KEY TYPE VALUE [--common]"},
		{"delete", "delete APP SET KEY [--common]"},
		{"dump", "dump APP SET [--common] [--json]"},
		{"load", "load APP SET FILE|- [--common]"}, {"watch", "watch APP SET [--common]"},
		{"remove-set", "remove-set APP SET [--common]"}, {"remove-app", "remove-app APP"},
	};
	for (const auto& [command, usage] : commands) {
		SCOPED_TRACE(command);
		// The spaces on both sides keep "set" from being found in the line for "sets".
		EXPECT_NE(help.output.find("  " + command + " "), std::string::npos);
		for (const char* option : {"--help", "-h"}) {
			ProcessResult run = Tool({command, option});
			EXPECT_EQ(run.status, 0);
			// The newline makes the whole first line count: an option missing from the expected
			// usage would fail here instead of passing as a longer match.
			EXPECT_EQ(run.output.rfind("usage: morphodrome-prefs " + usage + "\n", 0), 0u)
				<< run.output;
			EXPECT_NE(run.output.find("Exit status"), std::string::npos);
		}
	}
	// The help for set also has to name the value types; uint64 stands as a sample of them.
	EXPECT_NE(Tool({"set", "--help"}).output.find("uint64"), std::string::npos);
}

// Nothing the reading commands (and the removals) are asked about exists, whether the
// settings directories are there or not: each says so with status 1, and the tree stays as
// it was.
TEST_F(PrefsToolTest, ReadingCommandsMakeNothing)
{
	// "APP" in the second place is filled in by check_all. The list has only commands that fail in
	// all three states below. That is why "sets" appears with --common alone: x-here has a user
	// set, so a plain "sets" would succeed for it.
	const std::vector<std::vector<std::string>> reads = {
		{"list", "APP", "prefs"}, {"get", "APP", "prefs", "k"}, {"dump", "APP", "prefs"},
		{"dump", "APP", "prefs", "--json", "--common"}, {"watch", "APP", "prefs"},
		{"watch", "APP", "prefs", "--common"}, {"delete", "APP", "prefs", "k"},
		{"remove-set", "APP", "prefs"}, {"sets", "APP", "--common"},
	};
	// The snapshot is taken anew at each call, so directories and sets the test made between calls
	// do not count as changes.
	auto check_all = [&](const char* state, const std::string& app) {
		SCOPED_TRACE(state);
		std::string before = Tree();
		// Each command is taken by value, since the application's name is written into it and the
		// list is used again for the next state.
		for (std::vector<std::string> read : reads) {
			read[1] = app;
			std::string line;
			for (const std::string& argument : read)
				line += " " + argument;
			SCOPED_TRACE(line);
			ProcessResult run = Tool(read);
			// This includes watch, which has to report the missing set and end instead of waiting
			// for it to appear.
			EXPECT_EQ(run.status, 1) << run.errors;
			EXPECT_EQ(Tree(), before);
		}
	};
	check_all("no settings directories", "x-app");
	// Listing applications succeeds even when there are none, so it stands outside the table.
	EXPECT_EQ(Tool({"apps"}).status, 0);
	// Asked only in this first state, because plain sets and remove-app would both succeed for
	// x-here later on.
	EXPECT_EQ(Tool({"sets", "x-app"}).status, 1);
	EXPECT_EQ(Tool({"remove-app", "x-app"}).status, 1);
	// Checked apart from the tree, and after apps, sets and remove-app as well, which check_all
	// did not run in this form.
	EXPECT_FALSE(fs::exists(UserSettings()));
	EXPECT_FALSE(fs::exists(CommonSettings()));

	// Made by the test itself, so that the same commands now meet directories that exist but are
	// empty.
	fs::create_directories(UserSettings());
	fs::create_directories(CommonSettings());
	check_all("empty settings directories", "x-app");
	// An application that has another set: its set "prefs" is still missing.
	ASSERT_EQ(Tool({"set", "x-here", "other", "k", "bool", "true"}).status, 0);
	check_all("an application without the set", "x-here");
	EXPECT_FALSE(fs::exists(SetPath("x-here", "prefs")));
}

TEST_F(PrefsToolTest, BadValuesChangeNothing)
{
	// Gives the refused commands an existing value that they could overwrite by mistake.
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "5"}).status, 0);
	// Type and value, with a fragment of the message expected. The numbers sit just past their
	// limits: 2147483648 is one above the largest int32, and 0x80 for an int8 is read as 128,
	// above 127, not as the bit pattern of -128. "abc" is refused as raw because three hex digits
	// do not make whole bytes.
	const std::vector<std::pair<std::vector<std::string>, const char*>> bad = {
		{{"int32", "abc"}, "\"abc\" is not a number"},
		{{"int32", "5x"}, "not a number"},
		{{"int32", ""}, "not a number"},
		{{"int32", "2147483648"}, "out of the range of int32"},
		{{"uint8", "300"}, "\"300\" is out of the range of uint8 (0 to 255)"},
		{{"uint8", "-1"}, "out of the range of uint8"},
		{{"int8", "0x80"}, "out of the range of int8"},
		{{"uint64", "18446744073709551616"}, "out of the range of uint64"},
		{{"bool", "yes"}, "not true or false"},
		{{"float", "1e40"}, "not a float number"},
		{{"double", "0.1.2"}, "not a double number"},
		{{"rect", "1,2,3"}, "not 4 numbers (l,t,r,b) but 3"},
		{{"rect", "1,2,3,4,5"}, "but 5"},
		{{"rect", "1,2,x,4"}, "not all numbers"},
		{{"point", "1"}, "not 2 numbers (x,y) but 1"},
		{{"color", "1,2,3,256"}, "256 is out of the range of uint8"},
		{{"raw", "abc"}, "not hex bytes"},
		{{"raw", "zz"}, "not hex bytes"},
		{{"integer", "5"}, "unknown type \"integer\""},
		{{"raw:0x123", "00"}, "unknown type"},
	};
	std::string before = Tree();
	for (const auto& [typeAndValue, message] : bad) {
		SCOPED_TRACE(typeAndValue[0] + " " + typeAndValue[1]);
		// The value is tried on an existing application and on a new one: a refusal must neither
		// change the first nor leave anything behind for the second.
		for (const char* app : {"x-app", "x-new"}) {
			ProcessResult run = Tool({"set", app, "prefs", "k", typeAndValue[0],
				typeAndValue[1]});
			EXPECT_EQ(run.status, 2);
			EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
		}
		EXPECT_EQ(Tree(), before);
	}
	// Confirms through the tool itself that the first value can still be read.
	EXPECT_EQ(Tool({"get", "x-app", "prefs", "k"}).output, "5\n");
}

// Each process sets its own key while the others do: every change is made in a
// transaction that reloads the set, so none is lost.
TEST_F(PrefsToolTest, ProcessesSettingAtOnceLoseNothing)
{
	const int kProcesses = 8;
	const int kRounds = 3;
	// Holds all 24 processes, 8 in each of 3 rounds. The rounds do not wait for one another, so
	// processes of different rounds may overlap too.
	std::vector<std::unique_ptr<BackgroundProcess>> running;
	for (int round = 0; round < kRounds; round++) {
		for (int i = 0; i < kProcesses; i++) {
			// Key and value are both made from the round and the index, so each process has its
			// own: round 2 with index 7 sets key2-7 to 207. A lost change can then be told by its
			// name.
			running.push_back(std::make_unique<BackgroundProcess>(MORPHODROME_PREFS_TOOL,
				std::vector<std::string>{"set", "x-app", "prefs",
					"key" + std::to_string(round) + "-" + std::to_string(i), "int32",
					std::to_string(round * 100 + i)}, Environment()));
		}
	}
	// All of them must have ended before the dump, or a change still under way would look lost.
	for (auto& process : running)
		EXPECT_EQ(process->Wait(60000000), 0) << process->Errors();

	ProcessResult list = Tool({"dump", "x-app", "prefs"});
	ASSERT_EQ(list.status, 0);
	for (int round = 0; round < kRounds; round++) {
		for (int i = 0; i < kProcesses; i++) {
			// The newline at the end keeps a value from matching the start of a longer one, such
			// as 1 in 10. The order of the lines is not checked, as it depends on which process
			// got there first.
			std::string line = "key" + std::to_string(round) + "-" + std::to_string(i)
				+ " int32 " + std::to_string(round * 100 + i) + "\n";
			EXPECT_NE(list.output.find(line), std::string::npos) << line << list.output;
		}
	}
}

TEST_F(PrefsToolTest, WatchPrintsEveryChangeUntilInterrupted)
{
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "0"}).status, 0);
	// Runs in the background because a watch goes on until it is interrupted, while the test
	// changes the set from other processes.
	BackgroundProcess watch(MORPHODROME_PREFS_TOOL, {"watch", "x-app", "prefs"}, Environment());
	// The watch takes its first look when it is ready; changes made before then are not
	// changes to it. Setting a new count until one shows tells it is looking.
	int count = 0;
	// Each try sets a different number, since setting the same one again would be no change to
	// report.
	ASSERT_TRUE(PollUntil([&] {
		Tool({"set", "x-app", "prefs", "k", "int32", std::to_string(++count)});
		return watch.Output().find("set k int32 ") != std::string::npos;
	}, kWaitLimit, 100000)) << watch.Errors();
	// The last of those changes shows too, on a line of its own.
	std::string last = "set k int32 " + std::to_string(count) + "\n";
	// The loop may end on an earlier count: with 3 set last, the output may so far show only 1 or
	// 2. Waiting for the last one keeps a late line from being mixed up with the steps that
	// follow.
	ASSERT_TRUE(PollUntil([&] { return watch.Output().find(last) != std::string::npos; }));
	std::string seen = watch.Output();
	// The last count must also end the output, which makes its length a firm starting point for
	// what comes next.
	ASSERT_EQ(seen.substr(seen.size() - last.size()), last);

	ASSERT_EQ(Tool({"set", "x-app", "prefs", "name", "string", "Deep Pink"}).status, 0);
	ASSERT_TRUE(PollUntil([&] { return watch.Output().size() > seen.size(); }));
	// Output can arrive in pieces, so growth alone is not enough; a newline past the old end shows
	// that the new line is complete.
	ASSERT_TRUE(PollUntil([&] {
		return watch.Output().find("\n", seen.size()) != std::string::npos;
	}));
	// Compares everything since the old end, so an extra line, or a repeat of k, would fail too.
	EXPECT_EQ(watch.Output().substr(seen.size()), "set name string Deep Pink\n");
	seen = watch.Output();

	// A deletion has its own form of line, with the name alone and neither type nor value.
	ASSERT_EQ(Tool({"delete", "x-app", "prefs", "k"}).status, 0);
	ASSERT_TRUE(PollUntil([&] {
		return watch.Output().find("\n", seen.size()) != std::string::npos;
	}));
	EXPECT_EQ(watch.Output().substr(seen.size()), "delete k\n");

	// Interrupting is the normal way to end a watch: it must exit with 0 and leave standard error
	// empty.
	watch.Signal(SIGINT);
	EXPECT_EQ(watch.Wait(kWaitLimit), 0) << watch.Errors();
	EXPECT_EQ(watch.Errors(), "");
}

// A removed set shows as its values deleted, makes no file, and is followed when it is made
// again, also when the removal and the new set both fall between two of the watch's looks.
TEST_F(PrefsToolTest, WatchFollowsASetRemovedAndMadeAgain)
{
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "0"}).status, 0);
	BackgroundProcess watch(MORPHODROME_PREFS_TOOL, {"watch", "x-app", "prefs"}, Environment());
	int count = 0;
	// Changes k until the watch reports one, which shows that it has taken its first look.
	ASSERT_TRUE(PollUntil([&] {
		Tool({"set", "x-app", "prefs", "k", "int32", std::to_string(++count)});
		return watch.Output().find("set k int32 ") != std::string::npos;
	}, kWaitLimit, 100000)) << watch.Errors();
	std::string last = "set k int32 " + std::to_string(count) + "\n";
	ASSERT_TRUE(PollUntil([&] { return watch.Output().find(last) != std::string::npos; }));
	// Waits for the line and then requires it to be the last thing printed. The order within the
	// && matters: if the wait fails, the output may be shorter than the line, and the subtraction
	// of sizes would wrap around.
	auto shows = [&](const std::string& line) {
		return PollUntil([&] {
			return watch.Output().find(line) != std::string::npos;
		}, kWaitLimit) && watch.Output().substr(watch.Output().size() - line.size()) == line;
	};

	ASSERT_EQ(Tool({"remove-set", "x-app", "prefs"}).status, 0);
	EXPECT_TRUE(shows("delete k\n")) << watch.Output() << watch.Errors();
	// The watch is still running, so this shows that it has not made the file again by looking for
	// the set.
	EXPECT_FALSE(fs::exists(SetPath("x-app", "prefs")));

	// Makes the set anew under the same name. A second change follows to show that the watch keeps
	// following it after reporting the first value.
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "100"}).status, 0);
	EXPECT_TRUE(shows("set k int32 100\n")) << watch.Output() << watch.Errors();
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "101"}).status, 0);
	EXPECT_TRUE(shows("set k int32 101\n")) << watch.Output() << watch.Errors();

	// Removed for longer than the listener's period, mostly shorter than the watch's look
	// for the set, and made again: whether a look saw the set gone or not, the watch goes on
	// telling the changes that follow.
	for (int round = 0; round < 5; round++) {
		// The values 200 to 204 are not checked one by one, since which of them the watch reports
		// depends on when it looks.
		ASSERT_EQ(Tool({"remove-set", "x-app", "prefs"}).status, 0);
		// snooze counts in microseconds, so the set stays away for about 0.3 seconds.
		snooze(300000);
		ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", std::to_string(200 + round)})
			.status, 0);
	}
	// A number not used before in this test, so only a report of this very change can satisfy the
	// check.
	ASSERT_EQ(Tool({"set", "x-app", "prefs", "k", "int32", "300"}).status, 0);
	EXPECT_TRUE(shows("set k int32 300\n")) << watch.Output() << watch.Errors();

	// After all the removals the watch must still end normally, with no complaint about a missing
	// set on standard error.
	watch.Signal(SIGINT);
	EXPECT_EQ(watch.Wait(kWaitLimit), 0) << watch.Errors();
	EXPECT_EQ(watch.Errors(), "");
}
