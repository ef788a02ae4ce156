// The programs' command lines as a user types them: --help and --version are answered
// without a window and without touching the settings, the toolkit's options are taken, and
// anything else is refused with the usage.
#include "XSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const milliseconds kExit(20000);

struct Case {
	const char* program;
	std::vector<std::string> arguments;
	int status;
	// The start of standard output; empty: nothing at all.
	std::string output;
	// A part of standard error; empty: nothing at all.
	std::string errors;
};

class CommandLineTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern
			= (std::filesystem::temp_directory_path() / "morphodrome-cli-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		std::filesystem::create_directory(Settings());
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string Settings() const { return fRoot + "/config"; }

	// No display: a program that went on to start would say so and end with 1. Under the
	// address sanitizer, its note of the leaks it was told to ignore stays out of stderr.
	std::map<std::string, std::string> Environment() const
	{
		return {{"HOME", fRoot}, {"XDG_CONFIG_HOME", Settings()}, {"DISPLAY", ""},
			{"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
			{"LSAN_OPTIONS", "print_suppressions=0"}};
	}

	std::string fRoot;
};

std::string joined(const std::vector<std::string>& lines)
{
	std::string text;
	for (const std::string& line : lines)
		text += line + "\n";
	return text;
}

}  // namespace

TEST_F(CommandLineTest, EachProgramAnswersOrRefusesWithoutStarting)
{
	const char* clock = MORPHODROME_PROGRAM;
	const char* shelf = MORPHODROME_SHELF;
	const char* face = MORPHODROME_FACE;
	const char* term = MORPHODROME_TERM;
	const std::string version = MORPHODROME_VERSION "\n";
	const Case cases[] = {
		{clock, {"--help"}, 0, "usage: morphodrome [--help] [--version]", ""},
		{clock, {"-h"}, 0, "usage: morphodrome [--help] [--version]", ""},
		{clock, {"--version"}, 0, "morphodrome " + version, ""},
		// What a session manager passes goes by, up to the option that decides.
		{clock, {"-display", ":97", "-session", "1a2b", "--reverse", "-style=Fusion",
			"--version"}, 0, "morphodrome " + version, ""},
		{clock, {"--bogus"}, 2, "", "morphodrome: unknown argument --bogus\nusage: morphodrome"},
		{clock, {"settings.txt"}, 2, "", "morphodrome: unknown argument settings.txt\n"},
		{clock, {"-display=:0"}, 2, "", "morphodrome: unknown argument -display=:0\n"},
		{clock, {"-session"}, 2, "", "morphodrome: missing value for -session\n"},
		{clock, {"--bogus", "--help"}, 2, "", "unknown argument --bogus"},
		{shelf, {"--help"}, 0, "usage: morphodrome-shelf [--at X,Y]", ""},
		{shelf, {"--version"}, 0, "morphodrome-shelf " + version, ""},
		{shelf, {"--at", "10,20", "-name", "shelf", "--version"}, 0,
			"morphodrome-shelf " + version, ""},
		{shelf, {"--at"}, 2, "", "morphodrome-shelf: --at needs X,Y\nusage: morphodrome-shelf"},
		{shelf, {"--at", "left"}, 2, "", "morphodrome-shelf: --at needs X,Y\n"},
		{shelf, {"--bogus"}, 2, "", "morphodrome-shelf: unknown argument --bogus\n"},
		{face, {"--version"}, 0, "morphodrome-face " + version, ""},
		{face, {"--help"}, 0, "usage: morphodrome-face", ""},
		{term, {"--version"}, 0, "morphodrome-term " + version, ""},
		{term, {"--help"}, 0, "usage: morphodrome-term", ""},
		{term, {"--bogus"}, 2, "", "morphodrome-term: unknown argument --bogus\nusage: "
			"morphodrome-term"},
		{term, {"--size", "80x24"}, 2, "", "morphodrome-term: --size goes with --once\n"},
		{term, {"--once", "--size", "80"}, 2, "", "morphodrome-term: --size needs COLSxROWS"},
	};
	for (const Case& c : cases) {
		std::string call = c.program;
		for (const std::string& argument : c.arguments)
			call += " " + argument;
		SCOPED_TRACE(call);
		Program program(c.program, Environment(), c.arguments);
		EXPECT_EQ(program.WaitForExit(kExit), c.status);
		std::string output = joined(program.Lines());
		if (c.output.empty())
			EXPECT_EQ(output, "");
		else
			EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
		if (c.errors.empty())
			EXPECT_EQ(program.Errors(), "");
		else
			EXPECT_NE(program.Errors().find(c.errors), std::string::npos) << program.Errors();
		// The clock's start-up never ran: it would have made its settings directory.
		EXPECT_TRUE(std::filesystem::is_empty(Settings()));
	}
}

// Without a display that answers, the programs that show windows say so in one line and end
// with 1, as the toolkit would otherwise abort; nothing here answers on the names given.
TEST_F(CommandLineTest, WithoutADisplayThatAnswersTheWindowsProgramsStop)
{
	std::string socket = fRoot + "/wayland-7";
	struct Display {
		const char* x;
		std::string wayland;
		std::string runtime;
		std::string problem;
	} displays[] = {
		{"", "", fRoot, "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
		{"", socket, fRoot, "Cannot reach the Wayland display " + socket},
		{"", "wayland-7", fRoot, "Cannot reach the Wayland display wayland-7"},
		// Nowhere to look for a name: the Wayland library's own complaint stays unsaid.
		{"", "wayland-7", "", "Cannot reach the Wayland display wayland-7"},
		{":998", socket, fRoot, "Cannot reach the X display :998"},
	};
	for (const Display& d : displays) {
		for (std::vector<std::string> arguments : {std::vector<std::string>{},
				std::vector<std::string>{"--desktop"}}) {
			SCOPED_TRACE(d.problem + (arguments.empty() ? "" : " --desktop"));
			std::map<std::string, std::string> env = Environment();
			env["DISPLAY"] = d.x;
			env["WAYLAND_DISPLAY"] = d.wayland;
			env["XDG_RUNTIME_DIR"] = d.runtime;
			Program shelf(MORPHODROME_SHELF, env, arguments);
			EXPECT_EQ(shelf.WaitForExit(kExit), 1);
			EXPECT_EQ(shelf.Errors(), "morphodrome-shelf: no display to show the shelf on: "
				+ d.problem + "\n");
			EXPECT_TRUE(shelf.Lines().empty());
		}
	}
}
