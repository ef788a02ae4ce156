/* A program's command line, read word by word against the program's table of options:
   "--name=VALUE" and "--name VALUE" alike, "--" ending the options, a lone "-" an operand,
   and every refusal said in one wording on standard error, followed by the usage:
       PROGRAM: unknown option '--x'
       PROGRAM: option '--zoom' needs a value
       PROGRAM: option '--once' takes no value
       PROGRAM: bad value for --zoom: '0' (1 to 16)
       PROGRAM: unexpected argument 'x'
   Names match whole (no abbreviations), so that an option added later breaks no script. */
#ifndef _ARGUMENT_PARSER_H
#define _ARGUMENT_PARSER_H

#include <SupportDefs.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace BPrivate {

class ArgumentParser {
public:
	// The messages begin with program; usage (ending in a newline) follows each refusal.
	// Answers such as --help's go to output, refusals to errors.
	ArgumentParser(const char* program, std::string usage, FILE* output = stdout,
		FILE* errors = stderr);
	// The answers hold on to the parser.
	ArgumentParser(const ArgumentParser&) = delete;
	ArgumentParser& operator=(const ArgumentParser&) = delete;

	// --name, without a value.
	void AddFlag(const char* name, std::function<void()> take);
	// --name VALUE or --name=VALUE; the value may be empty or begin with '-'. take returns
	// false for a value it refuses, and the refusal says what is expected (NULL: nothing).
	void AddValue(const char* name, const char* expected,
		std::function<bool(const char* value)> take);
	// An option that answers and ends the program with status 0; letter, unless 0, is a
	// one-dash name for it ('h': -h). Words after it are not read.
	void AddEnding(const char* name, char letter, std::function<void()> answer);
	// --help and -h print text on the output; --version prints "PROGRAM VERSION".
	void AddHelp(const char* text);
	void AddVersion(const char* version);

	// The words that are no options, in order; take returns false for one it refuses. Without
	// it, every such word is refused.
	void SetOperands(std::function<bool(const char* word)> take);
	// Words of one dash that are no option here are operands as well (numbers such as -5),
	// and not refused as unknown options.
	void TakeDashedWords();
	// Options of others, such as the toolkit's ("-display NAME"), passed over: length gives
	// how many words the option at a word takes, itself included, and 0 for none of theirs.
	// Asked for each word that is none of the table's.
	void SetForeignOptions(std::function<int32(const char* word)> length);
	// Parse stops before the first operand, which Next then gives: for a command whose own
	// options follow it.
	void StopAtOperand();

	// Reads argv[1] on. False when the program is to end now, with *status its exit status:
	// 0 once an ending option answered, 2 once a word was refused.
	bool Parse(int argc, const char* const* argv, int* status);
	// The index of the first word Parse did not read: argc after them all.
	int Next() const { return fNext; }

	// Says "PROGRAM: problem" and the usage on the errors; returns 2, the exit status for it.
	int Refuse(const std::string& problem) const;

private:
	enum class Kind { kFlag, kValue, kEnding };
	// What a word that begins with '-' was: an option read (with its value), an operand, or
	// the end of parsing.
	enum class Read { kOption, kOperand, kEnd };
	struct Option {
		std::string name;
		char letter;
		Kind kind;
		const char* expected;
		std::function<void()> act;
		std::function<bool(const char*)> take;
	};

	const Option* Find(const std::string& name) const;
	const Option* FindLetter(char letter) const;
	// Read the word at argv[*index], moving *index past the value it takes; with kEnd,
	// *status is the exit status.
	Read ReadOption(int argc, const char* const* argv, int* index, int* status);
	Read ReadForeign(int argc, const char* const* argv, int* index, int* status);

	std::string fProgram;
	std::string fUsage;
	FILE* fOutput;
	FILE* fErrors;
	std::vector<Option> fOptions;
	std::function<bool(const char*)> fOperands;
	std::function<int32(const char*)> fForeign;
	bool fDashedOperands;
	bool fStopAtOperand;
	int fNext;
};

}  // namespace BPrivate

#endif
