// Writes the seed corpus of the JSON fuzzer into the directory given as the argument: set
// dumps as the tool writes them, of every kind of value, and JSON texts with what a dump
// seldom holds (escapes, surrogate pairs, exponents, deep nesting).
#include "Json.h"
#include "SeedFiles.h"
#include "SetDump.h"

#include <TypeConstants.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

template<typename Number>
std::string
bytes_of(Number value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

StoredValues
every_kind_of_value()
{
	return {
		{"numColor", B_STRING_TYPE, "Red"s + std::string(61, '\0')},
		{"tail", B_STRING_TYPE, "ab\0xy\0z\0\0"s},
		{"utf8", B_STRING_TYPE, "caf\xc3\xa9 \"q\" \\ \n\t\x01\0"s},
		{"unterminated", B_STRING_TYPE, "abc"},
		{"latin1", B_STRING_TYPE, "caf\xe9\0"s},
		{"armytime", B_BOOL_TYPE, "\1"},
		{"two", B_BOOL_TYPE, "\2"},
		{"int8", B_INT8_TYPE, bytes_of<int8_t>(-128)},
		{"int16", B_INT16_TYPE, bytes_of<int16_t>(32767)},
		{"int32", B_INT32_TYPE, bytes_of<int32_t>(-1)},
		{"int64", B_INT64_TYPE, bytes_of<int64_t>(INT64_MIN)},
		{"uint64", B_UINT64_TYPE, bytes_of<uint64_t>(UINT64_MAX)},
		{"short int32", B_INT32_TYPE, "\1\2"},
		{"nan", B_FLOAT_TYPE, bytes_of<uint32_t>(0x7fc00000)},
		{"tenth", B_FLOAT_TYPE, bytes_of(0.1f)},
		{"double tenth", B_DOUBLE_TYPE, bytes_of(0.1)},
		{"double minus zero", B_DOUBLE_TYPE, bytes_of<uint64_t>(0x8000000000000000ULL)},
		{"Morphodrome", B_RECT_TYPE, bytes_of(50.0f) + bytes_of(50.0f) + bytes_of(274.0f)
			+ bytes_of(114.5f)},
		{"point", B_POINT_TYPE, bytes_of(-1.25f) + bytes_of(2.0f)},
		{"color", B_RGB_COLOR_TYPE, "\xff\x14\x93\xff"},
		{"raw", B_RAW_TYPE, "\0\1\xfe\xff"s},
		{"code ones", 0xffffffff, "\xff"},
		{"\xff\xfe not utf-8", B_INT8_TYPE, "\1"},
	};
}

}	// namespace

int
main(int argc, char** argv)
{
	const char* directory = seed_directory(argc, argv);
	if (directory == NULL)
		return 2;
	std::vector<std::string> seeds;
	StoredValues values = every_kind_of_value();
	seeds.push_back(write_set_dump(values));
	// One dump a value, so that mutations meet each kind on its own.
	for (const StoredValue& value : values)
		seeds.push_back(write_set_dump({value}));
	seeds.push_back(write_set_dump({}));

	seeds.push_back("{\"a\": [1, -0, 0.5, 1e9, -2.5E-3, true, false, null], \"b\": {}}");
	seeds.push_back("\"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\\b\\f\\n\\r\\t caf\xc3\xa9 \xf0\x9f\x98\x80\"");
	seeds.push_back(" [ [ ] , { \"x\" : { \"y\" : [ \"z\" ] } } ] \r\n\t");
	seeds.push_back(std::string(64, '[') + std::string(64, ']'));
	seeds.push_back("18446744073709551615");

	for (size_t i = 0; i < seeds.size(); i++) {
		JsonValue check;
		std::string error;
		if (!parse_json(seeds[i], &check, &error)) {
			fprintf(stderr, "seed %zu is not JSON: %s\n", i, error.c_str());
			return 1;
		}
	}
	return write_seeds(directory, seeds) ? 0 : 1;
}
