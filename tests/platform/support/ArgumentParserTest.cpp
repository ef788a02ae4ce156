// The command line read against a table of options: what each word gave the program, what
// was printed, and how the program is to end.
#include <ArgumentParser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using BPrivate::ArgumentParser;

namespace {

const char kUsage[] = "usage: prog [--once] [--zoom N] [--color NAME] [WORD...]\n";
const char kHelp[] = "prog shows things.\n";

// A stream into memory, read back whole.
class Captured {
public:
	Captured() : fFile(open_memstream(&fText, &fSize)) {}
	~Captured()
	{
		fclose(fFile);
		free(fText);
	}
	FILE* File() const { return fFile; }
	std::string Text()
	{
		fflush(fFile);
		return std::string(fText, fSize);
	}

private:
	char* fText = NULL;
	size_t fSize = 0;
	FILE* fFile;
};

// What a parse did: the options and operands the program was given, one a line as
// "name=value", and the parse's outcome.
struct Outcome {
	bool goOn;
	int status;
	int next;
	std::string taken;
	std::string output;
	std::string errors;
};

struct Ways {
	bool dashedOperands = false;
	bool stopAtOperand = false;
	// Operands beyond this many are refused.
	size_t operands = 100;
};

Outcome parse(const std::vector<std::string>& words, const Ways& ways = Ways())
{
	Captured output, errors;
	Outcome outcome;
	ArgumentParser parser("prog", kUsage, output.File(), errors.File());
	parser.AddFlag("once", [&] { outcome.taken += "once\n"; });
	parser.AddValue("zoom", "1 to 16", [&](const char* value) {
		char* end;
		long zoom = strtol(value, &end, 10);
		if (value[0] < '0' || value[0] > '9' || *end != '\0' || zoom < 1 || zoom > 16)
			return false;
		outcome.taken += "zoom=" + std::to_string(zoom) + "\n";
		return true;
	});
	parser.AddValue("color", NULL, [&](const char* value) {
		outcome.taken += std::string("color=") + value + "\n";
		return true;
	});
	parser.AddHelp(kHelp);
	parser.AddVersion("1.5");
	size_t operands = 0;
	parser.SetOperands([&](const char* word) {
		if (++operands > ways.operands)
			return false;
		outcome.taken += std::string("operand=") + word + "\n";
		return true;
	});
	// As the toolkit's: "-display NAME" and "-reverse", with one dash or two.
	parser.SetForeignOptions([&](const char* word) -> int32 {
		const char* name = word + (word[1] == '-' ? 2 : 1);
		int32 length = strcmp(name, "display") == 0 ? 2 : strcmp(name, "reverse") == 0 ? 1 : 0;
		if (length > 0)
			outcome.taken += std::string("foreign=") + word + "\n";
		return length;
	});
	if (ways.dashedOperands)
		parser.TakeDashedWords();
	if (ways.stopAtOperand)
		parser.StopAtOperand();

	std::vector<const char*> argv = {"prog"};
	for (const std::string& word : words)
		argv.push_back(word.c_str());
	outcome.status = -1;
	outcome.goOn = parser.Parse((int)argv.size(), argv.data(), &outcome.status);
	outcome.next = parser.Next();
	outcome.output = output.Text();
	outcome.errors = errors.Text();
	return outcome;
}

std::string joined(const std::vector<std::string>& words)
{
	std::string line = "prog";
	for (const std::string& word : words)
		line += " [" + word + "]";
	return line;
}

struct Case {
	std::vector<std::string> words;
	// -1: the program goes on; otherwise the status it ends with.
	int status;
	const char* taken;
	// The first line of standard error, before the usage; "" for none at all.
	const char* refusal;
	const char* output;
};

void check(const Case& c, const Outcome& outcome)
{
	EXPECT_EQ(outcome.goOn, c.status < 0);
	EXPECT_EQ(outcome.status, c.status < 0 ? 0 : c.status);
	EXPECT_EQ(outcome.taken, c.taken);
	EXPECT_EQ(outcome.output, c.output);
	if (c.refusal[0] == '\0')
		EXPECT_EQ(outcome.errors, "");
	else
		EXPECT_EQ(outcome.errors, std::string("prog: ") + c.refusal + "\n" + kUsage);
}

}  // namespace

TEST(ArgumentParserTest, OptionsValuesAndOperandsAsTyped)
{
	const Case cases[] = {
		{{}, -1, "", "", ""},
		{{"--once"}, -1, "once\n", "", ""},
		// A value joined by '=' or in the next word.
		{{"--zoom=2"}, -1, "zoom=2\n", "", ""},
		{{"--zoom", "2"}, -1, "zoom=2\n", "", ""},
		{{"--color=a=b"}, -1, "color=a=b\n", "", ""},
		// Empty values, and values that look like options or numbers below zero.
		{{"--color="}, -1, "color=\n", "", ""},
		{{"--color", ""}, -1, "color=\n", "", ""},
		{{"--color", "-5"}, -1, "color=-5\n", "", ""},
		{{"--color", "--once"}, -1, "color=--once\n", "", ""},
		{{"--color", "--"}, -1, "color=--\n", "", ""},
		// Repeated, each is taken in turn: the program keeps the last.
		{{"--zoom=2", "--once", "--zoom", "3", "--once"}, -1, "zoom=2\nonce\nzoom=3\nonce\n",
			"", ""},
		// Operands among the options, and after "--" whatever they look like.
		{{"a", "--once", "b"}, -1, "operand=a\nonce\noperand=b\n", "", ""},
		{{"--", "--once", "-x", "--", "-"}, -1,
			"operand=--once\noperand=-x\noperand=--\noperand=-\n", "", ""},
		{{"--once", "--"}, -1, "once\n", "", ""},
		{{"-"}, -1, "operand=-\n", "", ""},
		{{""}, -1, "operand=\n", "", ""},
		// The toolkit's options pass, with their values.
		{{"-display", ":1", "--once", "--reverse", "-display", "-x"}, -1,
			"foreign=-display\nonce\nforeign=--reverse\nforeign=-display\n", "", ""},
		// Refusals, each in its words and followed by the usage.
		{{"--zoom"}, 2, "", "option '--zoom' needs a value", ""},
		{{"--once", "--color"}, 2, "once\n", "option '--color' needs a value", ""},
		{{"--zoom=x"}, 2, "", "bad value for --zoom: 'x' (1 to 16)", ""},
		{{"--zoom", "17"}, 2, "", "bad value for --zoom: '17' (1 to 16)", ""},
		{{"--zoom="}, 2, "", "bad value for --zoom: '' (1 to 16)", ""},
		{{"--zoom", "-1"}, 2, "", "bad value for --zoom: '-1' (1 to 16)", ""},
		{{"--once=yes"}, 2, "", "option '--once' takes no value", ""},
		{{"--once="}, 2, "", "option '--once' takes no value", ""},
		{{"--bogus"}, 2, "", "unknown option '--bogus'", ""},
		{{"--bogus=1"}, 2, "", "unknown option '--bogus'", ""},
		{{"-x"}, 2, "", "unknown option '-x'", ""},
		{{"-once"}, 2, "", "unknown option '-once'", ""},
		{{"---once"}, 2, "", "unknown option '---once'", ""},
		// Whole names only: a prefix names nothing.
		{{"--on"}, 2, "", "unknown option '--on'", ""},
		{{"--zoomx=2"}, 2, "", "unknown option '--zoomx'", ""},
		{{"-display"}, 2, "foreign=-display\n", "option '-display' needs a value", ""},
		{{"--once", "--bogus", "--once"}, 2, "once\n", "unknown option '--bogus'", ""},
		// Answers end the parse where they stand, before or after a word that is wrong.
		{{"--help"}, 0, "", "", kHelp},
		{{"-h", "--bogus"}, 0, "", "", kHelp},
		{{"--once", "--version", "--zoom"}, 0, "once\n", "", "prog 1.5\n"},
		{{"--bogus", "--help"}, 2, "", "unknown option '--bogus'", ""},
		{{"--help=all"}, 2, "", "option '--help' takes no value", ""},
		{{"--", "--help"}, -1, "operand=--help\n", "", ""},
		{{"--color", "--help"}, -1, "color=--help\n", "", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(joined(c.words));
		check(c, parse(c.words));
	}
}

TEST(ArgumentParserTest, OperandsTheProgramRefusesOrTakesWithADash)
{
	struct SetupCase {
		Ways ways;
		Case c;
	};
	Ways one;
	one.operands = 1;
	Ways none;
	none.operands = 0;
	Ways dashed;
	dashed.dashedOperands = true;
	const SetupCase cases[] = {
		{one, {{"a"}, -1, "operand=a\n", "", ""}},
		{one, {{"a", "b"}, 2, "operand=a\n", "unexpected argument 'b'", ""}},
		{none, {{"--", "--once"}, 2, "", "unexpected argument '--once'", ""}},
		// Numbers below zero and other one-dash words, where the program wants them.
		{dashed, {{"-5", "-x", "-", "--once"}, -1,
			"operand=-5\noperand=-x\noperand=-\nonce\n", "", ""}},
		{dashed, {{"-h"}, 0, "", "", kHelp}},
		{dashed, {{"-reverse", "-1,2"}, -1, "foreign=-reverse\noperand=-1,2\n", "", ""}},
		{dashed, {{"--bogus"}, 2, "", "unknown option '--bogus'", ""}},
	};
	for (const SetupCase& s : cases) {
		SCOPED_TRACE(joined(s.c.words));
		check(s.c, parse(s.c.words, s.ways));
	}
}

TEST(ArgumentParserTest, ACommandStopsTheParseAndIsLeftToRead)
{
	Ways stop;
	stop.stopAtOperand = true;
	const struct {
		std::vector<std::string> words;
		bool goOn;
		int next;
		const char* taken;
	} cases[] = {
		{{"get", "--once"}, true, 1, ""},
		{{"--once", "get", "--bogus"}, true, 2, "once\n"},
		{{"--", "-x", "b"}, true, 2, ""},
		{{"--once"}, true, 2, "once\n"},
		{{}, true, 1, ""},
		{{"--bogus", "get"}, false, 2, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(joined(c.words));
		Outcome outcome = parse(c.words, stop);
		EXPECT_EQ(outcome.goOn, c.goOn);
		EXPECT_EQ(outcome.next, c.next);
		EXPECT_EQ(outcome.taken, c.taken);
	}
}

TEST(ArgumentParserTest, TheProgramsOwnRefusalsReadAlike)
{
	Captured output, errors;
	ArgumentParser parser("prog", kUsage, output.File(), errors.File());
	EXPECT_EQ(parser.Refuse("--frame and --progress exclude each other"), 2);
	EXPECT_EQ(errors.Text(), std::string("prog: --frame and --progress exclude each other\n")
		+ kUsage);
	EXPECT_EQ(output.Text(), "");
}
