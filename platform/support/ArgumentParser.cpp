/*
 * Walks argv once, matching words against a table of options that the Add calls must have filled
 * beforehand. Parse passes words that begin with a dash to ReadOption, which runs the matching
 * callback or falls back to ReadForeign; operands go to their own callback. Both readers move the
 * caller's index to the last word they consumed, and Parse's loop then steps to the next.
 * Callbacks run as their words are met, so earlier ones have already taken effect when a later
 * word is refused.
 */
#include "ArgumentParser.h"

#include <cstring>
#include <utility>

namespace BPrivate {

ArgumentParser::ArgumentParser(const char* program, std::string usage, FILE* output,
	FILE* errors)
	:
	fProgram(program),
	fUsage(std::move(usage)),
	fOutput(output),
	fErrors(errors),
	fDashedOperands(false),
	fStopAtOperand(false),
	fNext(1)
{
}

void ArgumentParser::AddFlag(const char* name, std::function<void()> take)
{
	fOptions.push_back({name, 0, Kind::kFlag, NULL, std::move(take), nullptr});
}

void ArgumentParser::AddValue(const char* name, const char* expected,
	std::function<bool(const char* value)> take)
{
	// The table keeps the pointer expected, not a copy, so the text must stay valid until parsing
	// is over.
	fOptions.push_back({name, 0, Kind::kValue, expected, nullptr, std::move(take)});
}

void ArgumentParser::AddEnding(const char* name, char letter, std::function<void()> answer)
{
	fOptions.push_back({name, letter, Kind::kEnding, NULL, std::move(answer), nullptr});
}

void ArgumentParser::AddHelp(const char* text)
{
	AddEnding("help", 'h', [this, help = std::string(text)] { fputs(help.c_str(), fOutput); });
}

void ArgumentParser::AddVersion(const char* version)
{
	AddEnding("version", 0, [this, line = fProgram + " " + version + "\n"] {
		fputs(line.c_str(), fOutput);
	});
}

void ArgumentParser::SetOperands(std::function<bool(const char* word)> take)
{
	fOperands = std::move(take);
}

void ArgumentParser::TakeDashedWords()
{
	fDashedOperands = true;
}

void ArgumentParser::SetForeignOptions(std::function<int32(const char* word)> length)
{
	fForeign = std::move(length);
}

void ArgumentParser::StopAtOperand()
{
	fStopAtOperand = true;
}

bool ArgumentParser::Parse(int argc, const char* const* argv, int* status)
{
	bool optionsEnded = false;
	int index = 1;
	for (; index < argc; index++) {
		const char* word = argv[index];
		// Only the first "--" is dropped; a second one reaches the operand code like any other
		// word.
		if (!optionsEnded && strcmp(word, "--") == 0) {
			optionsEnded = true;
			continue;
		}
		if (!optionsEnded && word[0] == '-' && word[1] != '\0') {
			switch (ReadOption(argc, argv, &index, status)) {
				case Read::kOption:
					continue;
				case Read::kEnd:
					fNext = index + 1;
					return false;
				// Leaves the switch only, so the word goes on to the operand code below.
				case Read::kOperand:
					break;
			}
		}
		// Leaves index on the operand itself: for "prog --once run -x", with --once a flag, Next
		// gives 2.
		if (fStopAtOperand)
			break;
		if (!fOperands || !fOperands(word)) {
			*status = Refuse(std::string("unexpected argument '") + word + "'");
			fNext = index + 1;
			return false;
		}
	}
	fNext = index;
	*status = 0;
	return true;
}

int ArgumentParser::Refuse(const std::string& problem) const
{
	fprintf(fErrors, "%s: %s\n%s", fProgram.c_str(), problem.c_str(), fUsage.c_str());
	return 2;
}

const ArgumentParser::Option* ArgumentParser::Find(const std::string& name) const
{
	for (const Option& option : fOptions) {
		if (option.name == name)
			return &option;
	}
	return NULL;
}

const ArgumentParser::Option* ArgumentParser::FindLetter(char letter) const
{
	for (const Option& option : fOptions) {
		if (option.letter != 0 && option.letter == letter)
			return &option;
	}
	return NULL;
}

ArgumentParser::Read ArgumentParser::ReadOption(int argc, const char* const* argv, int* index,
	int* status)
{
	const char* word = argv[*index];
	// As the messages name it: a long option without its joined value.
	std::string name = word;
	const char* joined = NULL;
	const Option* option = NULL;
	if (word[1] == '-') {
		joined = strchr(word, '=');
		// For "--zoom=4" the name is cut to 6 characters, "--zoom", and joined moves past the '='
		// to "4".
		if (joined != NULL)
			name.resize(joined++ - word);
		option = Find(name.substr(2));
	} else if (word[2] == '\0') {
		option = FindLetter(word[1]);
	}
	if (option == NULL)
		return ReadForeign(argc, argv, index, status);

	if (option->kind == Kind::kValue) {
		const char* value = joined;
		// "--name=" gives an empty but non-null value, so the following word is not taken in its
		// place.
		if (value == NULL) {
			if (*index + 1 >= argc) {
				*status = Refuse("option '" + name + "' needs a value");
				return Read::kEnd;
			}
			value = argv[++*index];
		}
		if (!option->take(value)) {
			std::string problem = "bad value for " + name + ": '" + value + "'";
			if (option->expected != NULL)
				problem += std::string(" (") + option->expected + ")";
			*status = Refuse(problem);
			return Read::kEnd;
		}
		return Read::kOption;
	}
	if (joined != NULL) {
		*status = Refuse("option '" + name + "' takes no value");
		return Read::kEnd;
	}
	option->act();
	if (option->kind == Kind::kFlag)
		return Read::kOption;
	*status = 0;
	return Read::kEnd;
}

ArgumentParser::Read ArgumentParser::ReadForeign(int argc, const char* const* argv,
	int* index, int* status)
{
	const char* word = argv[*index];
	int32 length = fForeign ? fForeign(word) : 0;
	// The count includes the word itself: with argc 4 and index 3 one word is left, so a length of
	// 2 is refused.
	if (length > argc - *index) {
		*status = Refuse(std::string("option '") + word + "' needs a value");
		return Read::kEnd;
	}
	// Moves one word less than length, because Parse's loop adds the last step.
	if (length > 0) {
		*index += length - 1;
		return Read::kOption;
	}
	// Words with two dashes are still refused as unknown, even when dashed operands are allowed.
	if (fDashedOperands && word[1] != '-')
		return Read::kOperand;
	std::string name = word;
	if (word[1] == '-')
		name.resize(strcspn(word, "="));
	*status = Refuse("unknown option '" + name + "'");
	return Read::kEnd;
}

}  // namespace BPrivate
