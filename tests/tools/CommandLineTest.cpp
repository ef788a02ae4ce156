// The terminal clock's arguments.
#include <CommandLine.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What one call gave: its return value, the status it set, and the text it wrote to each of its
// two streams.
struct Read {
	bool goOn;
	int status;
	std::string output;
	std::string errors;
};

// Calls read_command_line as a main function would, with the program's name as argv[0] and "9.9"
// as the version, and catches both streams in memory. The pointers in argv borrow the caller's
// strings, which outlive the call.
Read read_arguments(const std::vector<std::string>& arguments, TermOptions* options)
{
	std::vector<const char*> argv = {"morphodrome-term"};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	char* output = NULL;
	char* errors = NULL;
	size_t outputSize = 0, errorsSize = 0;
	FILE* outputFile = open_memstream(&output, &outputSize);
	FILE* errorsFile = open_memstream(&errors, &errorsSize);
	Read result;
	// No case expects -1, so a call that left the status unset would fail: it has to be 0 even
	// when the clock goes on.
	result.status = -1;
	result.goOn = read_command_line((int)argv.size(), argv.data(), "9.9", options,
		&result.status, outputFile, errorsFile);
	// open_memstream settles the buffer and its size when the stream is flushed or closed, so
	// closing comes before the copies. The buffers are then the caller's to free.
	fclose(outputFile);
	fclose(errorsFile);
	result.output.assign(output, outputSize);
	result.errors.assign(errors, errorsSize);
	free(output);
	free(errors);
	return result;
}

}  // namespace

TEST(CommandLineTest, ArgumentsGiveTheirOptionsOrTheReasonTheyAreRefused)
{
	auto badSize = [](const std::string& value) {
		return "bad value for --size: '" + value + "' (COLSxROWS, each 1 to 9999)";
	};
	const struct Case {
		std::vector<std::string> arguments;
		// -1 when the clock goes on.
		int status;
		// The options are checked after a refusal too: what was read before it stays set. "--size
		// 80x24" without --once is refused, yet leaves 80 columns and 24 rows, while a bad size
		// leaves 0 and 0.
		bool once;
		int32 columns, rows;
		// The refusal's line; empty for none.
		std::string refusal;
	} cases[] = {
		{{}, -1, false, 0, 0, ""},
		{{"--once"}, -1, true, 0, 0, ""},
		{{"--once", "--size", "132x43"}, -1, true, 132, 43, ""},
		{{"--once", "--size=132x43"}, -1, true, 132, 43, ""},
		{{"--size", "1x1", "--once"}, -1, true, 1, 1, ""},
		{{"--once", "--size", "9999x9999"}, -1, true, 9999, 9999, ""},
		{{"--once", "--size=40x12", "--size", "41x13"}, -1, true, 41, 13, ""},
		{{"--once", "--"}, -1, true, 0, 0, ""},
		{{"--help"}, 0, false, 0, 0, ""},
		{{"-h", "--bogus"}, 0, false, 0, 0, ""},
		{{"--version"}, 0, false, 0, 0, ""},
		{{"--size", "80x24"}, 2, false, 80, 24, "--size goes with --once"},
		{{"--once", "--size"}, 2, true, 0, 0, "option '--size' needs a value"},
		{{"--once", "--size", "80"}, 2, true, 0, 0, badSize("80")},
		{{"--once", "--size=80x"}, 2, true, 0, 0, badSize("80x")},
		{{"--once", "--size="}, 2, true, 0, 0, badSize("")},
		{{"--once", "--size", "0x24"}, 2, true, 0, 0, badSize("0x24")},
		{{"--once", "--size", "10000x24"}, 2, true, 0, 0, badSize("10000x24")},
		{{"--once", "--size", "-80x24"}, 2, true, 0, 0, badSize("-80x24")},
		{{"--once", "--size", "80x24x3"}, 2, true, 0, 0, badSize("80x24x3")},
		{{"--once", "--size", "8 0x24"}, 2, true, 0, 0, badSize("8 0x24")},
		{{"--once=1"}, 2, false, 0, 0, "option '--once' takes no value"},
		{{"--bogus"}, 2, false, 0, 0, "unknown option '--bogus'"},
		{{"now"}, 2, false, 0, 0, "unexpected argument 'now'"},
		{{"--once", "--", "now"}, 2, true, 0, 0, "unexpected argument 'now'"},
	};
	for (const Case& c : cases) {
		// Fresh options for each case, so that nothing carries over from the one before.
		TermOptions options;
		std::string label;
		for (const std::string& a : c.arguments)
			label += a + " ";
		SCOPED_TRACE(label);
		Read result = read_arguments(c.arguments, &options);
		EXPECT_EQ(result.goOn, c.status < 0);
		EXPECT_EQ(result.status, c.status < 0 ? 0 : c.status);
		EXPECT_EQ(options.once, c.once);
		EXPECT_EQ(options.columns, c.columns);
		EXPECT_EQ(options.rows, c.rows);
		if (c.refusal.empty())
			EXPECT_EQ(result.errors, "");
		else
			EXPECT_EQ(result.errors, "morphodrome-term: " + c.refusal + "\n" + kUsage);
		// The first argument tells which answer is due on the output: the version line for
		// --version, the usage for another case with status 0, and nothing when the clock goes on
		// or refuses. "-h --bogus" gives the usage with status 0, so the unknown option behind -h
		// does no harm.
		std::string answer = c.arguments.empty() ? "" : c.arguments[0];
		EXPECT_EQ(result.output, answer == "--version" ? "morphodrome-term 9.9\n"
			: c.status == 0 ? std::string(kUsage) : "");
	}
}
