// The programs' command lines as a user types them: --help and --version are answered
// without a window and without touching the settings, the toolkit's options are taken, and
// anything else is refused with the usage.
#include "XSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
		return {{"HOME", fRoot}, {"XDG_CONFIG_HOME", Settings()},
			{"COMMON_SETTINGS_DIRECTORY", fRoot + "/common"}, {"DISPLAY", ""},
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

// The command line as typed, for the traces.
std::string typed(const std::string& program, const std::vector<std::string>& arguments)
{
	std::string line = program;
	for (const std::string& argument : arguments)
		line += " " + argument;
	return line;
}

// A part of text; an empty part wants no text at all.
void expect_part(const std::string& text, const std::string& part)
{
	if (part.empty())
		EXPECT_EQ(text, "");
	else
		EXPECT_NE(text.find(part), std::string::npos) << text;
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
		{clock, {"--bogus"}, 2, "",
			"morphodrome: unknown option '--bogus'\nusage: morphodrome"},
		{clock, {"settings.txt"}, 2, "", "morphodrome: unexpected argument 'settings.txt'\n"},
		{clock, {"-display=:0", "--session=1a2b", "--version"}, 0, "morphodrome " + version, ""},
		{clock, {"-reverse=1"}, 2, "", "morphodrome: unknown option '-reverse=1'\n"},
		{clock, {"-session"}, 2, "", "morphodrome: option '-session' needs a value\n"},
		{clock, {"--bogus", "--help"}, 2, "", "unknown option '--bogus'"},
		{shelf, {"--help"}, 0, "usage: morphodrome-shelf [--at X,Y]", ""},
		{shelf, {"--version"}, 0, "morphodrome-shelf " + version, ""},
		{shelf, {"--at", "10,20", "-name", "shelf", "--version"}, 0,
			"morphodrome-shelf " + version, ""},
		{shelf, {"--at"}, 2, "", "morphodrome-shelf: option '--at' needs a value\nusage: "
			"morphodrome-shelf"},
		{shelf, {"--at", "left"}, 2, "", "morphodrome-shelf: bad value for --at: 'left' (X,Y)\n"},
		{shelf, {"--at", "10,20x"}, 2, "", "morphodrome-shelf: bad value for --at: '10,20x'"},
		{shelf, {"--at=nan,0"}, 2, "", "morphodrome-shelf: bad value for --at: 'nan,0'"},
		{shelf, {"--bogus"}, 2, "", "morphodrome-shelf: unknown option '--bogus'\n"},
		{face, {"--version"}, 0, "morphodrome-face " + version, ""},
		{face, {"--help"}, 0, "usage: morphodrome-face", ""},
		{term, {"--version"}, 0, "morphodrome-term " + version, ""},
		{term, {"--help"}, 0, "usage: morphodrome-term", ""},
		{term, {"--bogus"}, 2, "", "morphodrome-term: unknown option '--bogus'\nusage: "
			"morphodrome-term"},
		{term, {"--size", "80x24"}, 2, "", "morphodrome-term: --size goes with --once\n"},
		{term, {"--once", "--size", "80"}, 2, "",
			"morphodrome-term: bad value for --size: '80'"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(typed(c.program, c.arguments));
		Program program(c.program, Environment(), c.arguments);
		EXPECT_EQ(program.WaitForExit(kExit), c.status);
		std::string output = joined(program.Lines());
		if (c.output.empty())
			EXPECT_EQ(output, "");
		else
			EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
		expect_part(program.Errors(), c.errors);
		// The clock's start-up never ran: it would have made its settings directory.
		EXPECT_TRUE(std::filesystem::is_empty(Settings()));
	}
}

// Each program, as its users type it: values joined by '=' or in the next word, and "--"
// ending the options. The clock and the shelf then go on to start, and stop for want of a
// display, which tells that the words were taken.
TEST_F(CommandLineTest, EachProgramTakesValuesJoinedOrApartAndTwoDashes)
{
	const std::string png = fRoot + "/face.png";
	const std::string version = MORPHODROME_VERSION "\n";
	const std::string noDisplay = "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
	const struct Form {
		const char* program;
		std::vector<std::string> arguments;
		int status;
		// A part of standard output, and of standard error ("": nothing at all).
		std::string output;
		std::string errors;
	} forms[] = {
		{MORPHODROME_FACE, {"--zoom=2", "--frame=0", png}, 0, "", ""},
		{MORPHODROME_FACE, {"--zoom", "2", "--frame", "0", "--", png}, 0, "", ""},
		{MORPHODROME_TERM, {"--once", "--size=40x12"}, 0, "\n", ""},
		{MORPHODROME_TERM, {"--once", "--size", "40x12", "--"}, 0, "\n", ""},
		{MORPHODROME_SHELF, {"--at=10,10", "--desktop", "--version"}, 0,
			"morphodrome-shelf " + version, ""},
		{MORPHODROME_SHELF, {"--at", "-10,-20", "--"}, 1, "",
			"morphodrome-shelf: no display to show the shelf on: " + noDisplay},
		{MORPHODROME_PROGRAM, {"-session=1a2b", "--version"}, 0, "morphodrome " + version, ""},
		{MORPHODROME_PROGRAM, {"--"}, 1, noDisplay + ": the clock needs a desktop", ""},
		{MORPHODROME_PREFS, {"--", "apps", "--"}, 0, "", ""},
		{MORPHODROME_PREFS, {"apps", "--common", "--"}, 0, "", ""},
	};
	for (const Form& f : forms) {
		SCOPED_TRACE(typed(f.program, f.arguments));
		// The clock that starts makes its settings.
		std::filesystem::remove_all(Settings());
		std::filesystem::create_directory(Settings());
		std::filesystem::remove(png);
		Program program(f.program, Environment(), f.arguments);
		EXPECT_EQ(program.WaitForExit(kExit), f.status);
		expect_part(joined(program.Lines()), f.output);
		expect_part(program.Errors(), f.errors);
		if (f.program == std::string(MORPHODROME_TERM)) {
			EXPECT_EQ(program.Lines().size(), 12u);
		}
		// Zoomed twice, one frame is 450 pixels wide: PNG's header says so at byte 16.
		if (f.program == std::string(MORPHODROME_FACE)) {
			std::ifstream file(png, std::ios::binary);
			unsigned char header[24] = {};
			file.read((char*)header, sizeof(header));
			EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19],
				450);
		}
	}
}

// Every program refuses in the same words, then gives its usage on standard error (as
// --help gives it, or the command's), and ends with 2 without having started.
TEST_F(CommandLineTest, EachProgramRefusesInOneWording)
{
	struct Refusing {
		const char* program;
		const char* name;
		// Before the words refused.
		std::vector<std::string> leading;
		// The command line whose first line of output is the usage refusals give.
		std::vector<std::string> help;
		// An option that needs a value, given none.
		const char* valued;
	} programs[] = {
		{MORPHODROME_PROGRAM, "morphodrome", {}, {"--help"}, "-session"},
		{MORPHODROME_SHELF, "morphodrome-shelf", {}, {"--help"}, "--at"},
		{MORPHODROME_FACE, "morphodrome-face", {"x.png"}, {"--help"}, "--zoom"},
		{MORPHODROME_TERM, "morphodrome-term", {"--once"}, {"--help"}, "--size"},
		{MORPHODROME_PREFS, "morphodrome-prefs", {"sets", "x-app"}, {"sets", "--help"}, NULL},
	};
	for (const Refusing& r : programs) {
		Program help(r.program, Environment(), r.help);
		ASSERT_EQ(help.WaitForExit(kExit), 0) << r.name;
		std::vector<std::string> helpLines = help.Lines();
		ASSERT_FALSE(helpLines.empty()) << r.name;
		// The whole help where it is the usage; the prefs tool's command gives its one line.
		const std::string usage = r.program == std::string(MORPHODROME_PREFS)
			? helpLines[0] + "\n" : joined(helpLines);
		const std::string prefix = std::string(r.name) + ": ";
		std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
			{{"--bogus"}, "unknown option '--bogus'"},
			{{"--bogus=1"}, "unknown option '--bogus'"},
			{{"--bogus", "--help"}, "unknown option '--bogus'"},
			{{"--", "--help", "--version"}, "unexpected argument '--help'"},
		};
		if (r.valued != NULL)
			refused.push_back({{r.valued}, std::string("option '") + r.valued + "' needs a value"});
		for (const auto& [words, problem] : refused) {
			std::vector<std::string> arguments = r.leading;
			arguments.insert(arguments.end(), words.begin(), words.end());
			SCOPED_TRACE(typed(r.name, arguments));
			Program program(r.program, Environment(), arguments);
			EXPECT_EQ(program.WaitForExit(kExit), 2);
			EXPECT_EQ(joined(program.Lines()), "");
			EXPECT_EQ(program.Errors(), prefix + problem + "\n" + usage);
			EXPECT_TRUE(std::filesystem::is_empty(Settings()));
		}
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
