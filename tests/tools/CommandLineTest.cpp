// The terminal clock's arguments.
#include <CommandLine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the arguments as main() gets them, program name first. The vector is taken by value
// because argv needs writable strings that live through the call. No NULL ends argv here, so argc
// alone marks its length.
CommandLine parse(std::vector<std::string> arguments, TermOptions* options,
	std::string* error)
{
	arguments.insert(arguments.begin(), "morphodrome-term");
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	return parse_command_line((int)argv.size(), argv.data(), options, error);
}

}  // namespace

// Options are compared for refused lines too, as what was read before the refusal stays: --once
// with a bad --size leaves once true and the size 0 x 0, and 80x24 without --once is refused with
// 80 and 24 already stored. Since --size may also come before --once, that rule can only be judged
// after the last argument.
TEST(CommandLineTest, ArgumentsGiveTheirOptionsOrTheReasonTheyAreRefused)
{
	const char* const kBadSize = "--size needs COLSxROWS, each 1 to 9999";
	// Both ends of the size range are covered: 1x1 and 9999x9999 pass, 0x24 and 10000x24 do not.
	// With -h ahead of --bogus, help wins and no error is set.
	const struct Case {
		std::vector<std::string> arguments;
		CommandLine result;
		bool once;
		int32 columns, rows;
		const char* error;
	} cases[] = {
		{{}, CommandLine::kRun, false, 0, 0, ""},
		{{"--once"}, CommandLine::kRun, true, 0, 0, ""},
		{{"--once", "--size", "132x43"}, CommandLine::kRun, true, 132, 43, ""},
		{{"--size", "1x1", "--once"}, CommandLine::kRun, true, 1, 1, ""},
		{{"--once", "--size", "9999x9999"}, CommandLine::kRun, true, 9999, 9999, ""},
		{{"--help"}, CommandLine::kHelp, false, 0, 0, ""},
		{{"-h", "--bogus"}, CommandLine::kHelp, false, 0, 0, ""},
		{{"--version"}, CommandLine::kVersion, false, 0, 0, ""},
		{{"--size", "80x24"}, CommandLine::kBad, false, 80, 24, "--size goes with --once"},
		{{"--once", "--size"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "80"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "80x"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "0x24"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "10000x24"}, CommandLine::kBad, true, 0, 0,
			kBadSize},
		{{"--once", "--size", "-80x24"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "80x24x3"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--once", "--size", "8 0x24"}, CommandLine::kBad, true, 0, 0, kBadSize},
		{{"--bogus"}, CommandLine::kBad, false, 0, 0, "unknown argument --bogus"},
		{{"now"}, CommandLine::kBad, false, 0, 0, "unknown argument now"},
	};
	for (const Case& c : cases) {
		TermOptions options;
		std::string error;
		// Names the arguments in a failure message, as all cases share one test and run on after a
		// failed EXPECT.
		std::string label;
		for (const std::string& a : c.arguments)
			label += a + " ";
		EXPECT_EQ(parse(c.arguments, &options, &error), c.result) << label;
		EXPECT_EQ(options.once, c.once) << label;
		EXPECT_EQ(options.columns, c.columns) << label;
		EXPECT_EQ(options.rows, c.rows) << label;
		EXPECT_EQ(error, c.error) << label;
	}
}
