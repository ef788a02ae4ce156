// Reads arbitrary bytes as JSON and as a set dump. A text the reader takes is UTF-8, and
// its value written out again reads back to the same value; a refusal says why. A dump
// that loads writes a dump that loads to the very same values.
#include "Json.h"
#include "SetDump.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void
check(bool condition, const char* what)
{
	if (!condition) {
		fprintf(stderr, "json fuzzer: %s\n", what);
		abort();
	}
}

// The value as JSON text, each string quoted as the tool's writer quotes it.
void
write(const JsonValue& value, std::string* text)
{
	switch (value.kind) {
		case JsonValue::kNull:
			*text += "null";
			break;
		case JsonValue::kBoolean:
			*text += value.boolean ? "true" : "false";
			break;
		case JsonValue::kNumber:
			*text += value.text;
			break;
		case JsonValue::kString:
			check(is_utf8(value.text), "string read is not UTF-8");
			*text += json_string(value.text);
			break;
		case JsonValue::kArray:
			*text += '[';
			for (size_t i = 0; i < value.items.size(); i++) {
				if (i > 0)
					*text += ',';
				write(value.items[i], text);
			}
			*text += ']';
			break;
		case JsonValue::kObject:
			*text += '{';
			for (size_t i = 0; i < value.members.size(); i++) {
				if (i > 0)
					*text += ',';
				check(is_utf8(value.members[i].first), "name read is not UTF-8");
				*text += json_string(value.members[i].first) + ':';
				write(value.members[i].second, text);
			}
			*text += '}';
			break;
	}
}

bool
same(const JsonValue& a, const JsonValue& b)
{
	if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text
			|| a.items.size() != b.items.size() || a.members.size() != b.members.size())
		return false;
	for (size_t i = 0; i < a.items.size(); i++) {
		if (!same(a.items[i], b.items[i]))
			return false;
	}
	for (size_t i = 0; i < a.members.size(); i++) {
		if (a.members[i].first != b.members[i].first
				|| !same(a.members[i].second, b.members[i].second))
			return false;
	}
	return true;
}

}	// namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string input(reinterpret_cast<const char*>(data), size);

	JsonValue value;
	std::string error;
	if (parse_json(input, &value, &error)) {
		check(is_utf8(input), "invalid UTF-8 taken");
		std::string text;
		write(value, &text);
		JsonValue again;
		check(parse_json(text, &again, &error), "own text refused");
		check(same(again, value), "value changed on the way back");
	} else
		check(!error.empty(), "refusal without a reason");

	StoredValues values;
	error.clear();
	if (read_set_dump(input, &values, &error)) {
		StoredValues again;
		check(read_set_dump(write_set_dump(values), &again, &error), "own dump refused");
		check(again == values, "values changed on the way back");
	} else
		check(!error.empty(), "dump refused without a reason");
	return 0;
}
