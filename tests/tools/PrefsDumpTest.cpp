// Dumps and loads of whole sets: every type written and read back exactly, unknown type
// codes, strings' sizes and tails and floats' bit patterns included; and damaged dumps,
// each refused without a change.
#include "PrefsToolFixture.h"

#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Sets are written through the store library, dumped and loaded by the tool as a separate process,
// and read back through the store, so each side checks the other. A value here is its name, its
// type code and its raw bytes; the std::string carries its own length, so embedded NULs, missing
// terminators and wrong sizes survive the trip. The fixture's helpers share the application
// "x-app", and the tests compare bytes, types and order, not just printed text. Damaged input is
// checked by comparing the whole settings tree before and after.
struct Value {
	std::string name;
	type_code type;
	std::string bytes;
};

// The length comes from the argument's type: bytes_of(0.1f) gives 4 bytes and bytes_of(0.1) gives
// 8. Integer callers name the type, as in bytes_of<int8_t>, because a plain literal would be taken
// as a wider one. The bytes are in the machine's own order.
template<typename Number>
std::string
bytes_of(Number value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Takes the pattern as an integer and never passes it through a float, since loading a signalling
// NaN such as 0x7f800001 into a float may quiet it and change the bits.
std::string
float_bits(uint32_t bits)
{
	return bytes_of(bits);
}

// The parameter's type widens small patterns: double_bits(1) gives 8 bytes, the smallest denormal,
// where bytes_of(1) would give only those of an int.
std::string
double_bits(uint64_t bits)
{
	return bytes_of(bits);
}

// Joins the floats in the order given, 4 bytes each, so a rect of four comes to 16 bytes and a
// point of two to 8. floats({1}) gives the 4 bytes that are too short for a point.
std::string
floats(std::initializer_list<float> values)
{
	std::string bytes;
	for (float value : values)
		bytes += bytes_of(value);
	return bytes;
}

// Every form a value can take: readable ones, and those only hex keeps.
std::vector<Value>
every_kind_of_value()
{
	// Each byte from 0 to 255 once, for the raw value. The counter is an int because an 8-bit one
	// would wrap and never reach 256.
	std::string all;
	for (int i = 0; i < 256; i++)
		all += (char)i;
	// Literals with the s suffix keep their NULs; a plain one such as "abc" ends at its first NUL
	// and so goes in without a terminator. The names must differ from each other, because Stored
	// fetches each value by name. Several entries have a size or content that does not fit their
	// type on purpose, such as two bytes for an int32 or a bool of 2, to reach the form that only
	// hex can hold.
	return {
		{"numColor", B_STRING_TYPE, "Red"s + std::string(61, '\0')},
		{"tail", B_STRING_TYPE, "ab\0xy\0z\0\0"s},
		{"utf8", B_STRING_TYPE, "caf\xc3\xa9 \"q\" \\ \n\t\x01\0"s},
		{"unterminated", B_STRING_TYPE, "abc"},
		{"latin1", B_STRING_TYPE, "caf\xe9\0"s},
		{"only a NUL", B_STRING_TYPE, "\0"s},
		{"on", B_BOOL_TYPE, "\1"},
		{"off", B_BOOL_TYPE, "\0"s},
		{"two", B_BOOL_TYPE, "\2"},
		{"wide bool", B_BOOL_TYPE, "\1\0"s},
		{"int8", B_INT8_TYPE, bytes_of<int8_t>(INT8_MIN)},
		{"int16", B_INT16_TYPE, bytes_of<int16_t>(INT16_MAX)},
		{"int32", B_INT32_TYPE, bytes_of<int32_t>(-1)},
		{"int64", B_INT64_TYPE, bytes_of<int64_t>(INT64_MIN)},
		{"uint8", B_UINT8_TYPE, bytes_of<uint8_t>(UINT8_MAX)},
		{"uint16", B_UINT16_TYPE, bytes_of<uint16_t>(0)},
		{"uint32", B_UINT32_TYPE, bytes_of<uint32_t>(UINT32_MAX)},
		{"uint64", B_UINT64_TYPE, bytes_of<uint64_t>(UINT64_MAX)},
		{"short int32", B_INT32_TYPE, "\1\2"},
		{"nan", B_FLOAT_TYPE, float_bits(0x7fc00000)},
		{"negative nan with payload", B_FLOAT_TYPE, float_bits(0xffc00123)},
		{"signalling nan", B_FLOAT_TYPE, float_bits(0x7f800001)},
		{"infinity", B_FLOAT_TYPE, float_bits(0x7f800000)},
		{"minus infinity", B_FLOAT_TYPE, float_bits(0xff800000)},
		{"minus zero", B_FLOAT_TYPE, float_bits(0x80000000)},
		{"tenth", B_FLOAT_TYPE, bytes_of(0.1f)},
		{"smallest", B_FLOAT_TYPE, float_bits(0x00000001)},
		{"largest", B_FLOAT_TYPE, float_bits(0x7f7fffff)},
		{"double nan", B_DOUBLE_TYPE, double_bits(0xfff8000000000abcULL)},
		{"double infinity", B_DOUBLE_TYPE, double_bits(0x7ff0000000000000ULL)},
		{"double minus zero", B_DOUBLE_TYPE, double_bits(0x8000000000000000ULL)},
		{"double tenth", B_DOUBLE_TYPE, bytes_of(0.1)},
		{"double smallest", B_DOUBLE_TYPE, double_bits(1)},
		{"Morphodrome", B_RECT_TYPE, floats({50, 50, 274, 114.5f})},
		{"rect minus zero", B_RECT_TYPE, floats({-0.0f, 1e-30f, 3e38f, -7})},
		{"rect nan", B_RECT_TYPE, floats({0, 0, __builtin_nanf(""), 1})},
		{"point", B_POINT_TYPE, floats({-1.25f, 2})},
		{"short point", B_POINT_TYPE, floats({1})},
		{"color", B_RGB_COLOR_TYPE, "\xff\x14\x93\xff"},
		{"raw", B_RAW_TYPE, all},
		{"message", B_MESSAGE_TYPE, "\0\1\2"s},
		{"code zero", 0, "x"},
		{"code ones", 0xffffffff, "\xff"},
		{"\xff\xfe not utf-8", B_INT8_TYPE, "\1"},
		{"we\"ird\\na\nme", B_BOOL_TYPE, "\0"s},
	};
}

// Goes around the tool for setting up and looking at sets: Store and Stored use the library
// directly, and only Dump runs the tool.
class PrefsDumpTest : public PrefsToolTest {
protected:
	// Sets the values in the order given and removes none that are there already. A failed ASSERT
	// leaves only this helper; the calling test goes on.
	void Store(const std::string& set, const std::vector<Value>& values)
	{
		PrefSet* loaded = LoadSet("x-app", set);
		ASSERT_NE(loaded, nullptr);
		for (const Value& value : values) {
			// The size is passed along with the pointer, so bytes after a NUL are stored too.
			ASSERT_EQ(PREFSetData(loaded, value.name.c_str(), value.bytes.data(),
				(ssize_t)value.bytes.size(), value.type), B_OK) << value.name;
		}
		// The tool is another process and sees only the files, so values left in memory would be
		// missing from its dump.
		ASSERT_EQ(PREFSaveSet(loaded), B_OK);
	}

	// The set as its file holds it now, through the store.
	std::vector<Value> Stored(const std::string& set)
	{
		// A function that returns a value cannot use ASSERT, so a failed load is recorded with
		// EXPECT and then handled by the check below.
		PrefSet* loaded = LoadSet("x-app", set);
		EXPECT_NE(loaded, nullptr);
		std::vector<Value> values;
		// The tool may have rewritten the file since this process loaded the set, so it is read
		// again before listing. The NULL test comes first and keeps the reload from being called
		// without a set. Either failure gives an empty list.
		if (loaded == NULL || PREFReloadSet(loaded) != B_OK)
			return values;
		// The listing keeps its place in the cookie, which starts as NULL and must stay the same
		// variable through the loop and the disposal after it.
		PrefDataCookie* cookie = NULL;
		char name[512];
		type_code type;
		// Any status other than B_OK ends the loop, so the end of the list and an error look alike
		// here; a list cut short shows up in the caller's comparison.
		while (PREFListData(loaded, &cookie, name, sizeof(name), &type) == B_OK) {
			const void* data;
			ssize_t size;
			EXPECT_EQ(PREFGetData(loaded, name, &data, &size, &type), B_OK);
			// Built from pointer and size, not as a C string, so NULs and unterminated strings are
			// copied whole.
			values.push_back({name, type, std::string(static_cast<const char*>(data), size)});
		}
		PREFDisposeDataCookie(loaded, cookie);
		return values;
	}

	std::string Dump(const std::string& set)
	{
		// Only the exit status is checked here. The output is returned even after a failure, so
		// the caller's comparison can show it.
		ProcessResult run = Tool({"dump", "x-app", set, "--json"});
		EXPECT_EQ(run.status, 0) << run.errors;
		return run.output;
	}
};

// Compares position by position, so the order of the values must survive a dump and a load as well
// as their contents.
void
expect_same(const std::vector<Value>& actual, const std::vector<Value>& expected)
{
	// Must stop here on a mismatch, since the loop indexes both lists by the expected size.
	ASSERT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		SCOPED_TRACE(expected[i].name);
		EXPECT_EQ(actual[i].name, expected[i].name);
		EXPECT_EQ(actual[i].type, expected[i].type);
		EXPECT_EQ(actual[i].bytes, expected[i].bytes);
	}
}

}	// namespace

TEST_F(PrefsDumpTest, EveryValueComesBackExactly)
{
	std::vector<Value> values = every_kind_of_value();
	// Stored through the library, since values such as a two-byte int32 need bytes that do not fit
	// their type.
	Store("prefs", values);
	std::string dump = Dump("prefs");

	// Loaded back into its own set and into a new one, from a file and from standard input.
	std::string file = fRoot + "/dump.json";
	{
		// The block closes the stream, which flushes the dump to disk before the tool opens it.
		// Binary mode keeps the bytes as they are.
		std::ofstream out(file, std::ios::binary);
		out << dump;
	}
	ProcessResult load = Tool({"load", "x-app", "prefs", file});
	EXPECT_EQ(load.status, 0) << load.errors;
	// The set "copy" does not exist yet, so this load also has to make it; "-" reads the dump from
	// standard input.
	load = Tool({"load", "x-app", "copy", "-"}, dump);
	EXPECT_EQ(load.status, 0) << load.errors;

	// Equal dumps alone would not be enough: a detail that dumping leaves out would be missing
	// from both texts. The comparison of stored bytes that follows catches that.
	EXPECT_EQ(Dump("prefs"), dump);
	EXPECT_EQ(Dump("copy"), dump);
	expect_same(Stored("prefs"), values);
	expect_same(Stored("copy"), values);

	// What a reader of the dump meets.
	for (const char* entry : {
			R"({"name": "numColor", "type": "string", "value": "Red", "size": 64})",
			R"({"name": "tail", "type": "string", "value": "ab", "size": 9, "tail": "7879007a"})",
			R"({"name": "utf8", "type": "string", "value": "café \"q\" \\ \n\t\u0001", "size": 16})",
			R"({"name": "unterminated", "type": "string", "hex": "616263"})",
			R"({"name": "two", "type": "bool", "hex": "02"})",
			R"({"name": "uint64", "type": "uint64", "value": 18446744073709551615})",
			R"({"name": "nan", "type": "float", "value": "nan", "bits": "0x7fc00000"})",
			R"({"name": "minus zero", "type": "float", "value": -0, "bits": "0x80000000"})",
			R"({"name": "tenth", "type": "float", "value": 0.1, "bits": "0x3dcccccd"})",
			R"({"name": "Morphodrome", "type": "rect", "value": [50, 50, 274, 114.5]})",
			R"({"name": "rect nan", "type": "rect", "hex": )",
			R"({"name": "color", "type": "color", "value": [255, 20, 147, 255]})",
			R"({"name": "message", "type": "raw", "code": "0x4d534747", "hex": "000102"})",
			R"({"name_hex": "fffe206e6f74207574662d38", "type": "int8", "value": 1})",
			R"({"name": "we\"ird\\na\nme", "type": "bool", "value": false})"}) {
		// Looks for each entry as literal text, spacing included. In "numColor", 3 letters and 61
		// NULs give size 64, and no tail is needed as the rest is all NULs. In "tail", "ab" and
		// its NUL take 3 bytes and 7879007a takes 4; size 9 accounts for the 2 NULs at the end.
		// The bool 2 is neither true nor false, so it appears as hex.
		EXPECT_NE(dump.find(entry), std::string::npos) << entry << "\n" << dump;
	}
}

TEST_F(PrefsDumpTest, LoadReplacesEveryValue)
{
	Store("prefs", {{"old", B_INT32_TYPE, bytes_of<int32_t>(1)},
		{"kept", B_INT32_TYPE, bytes_of<int32_t>(2)}});
	ProcessResult load = Tool({"load", "x-app", "prefs", "-"},
		R"({"format": "morphodrome-prefs 1", "values": [)"
		R"({"name": "kept", "type": "string", "value": "now a string"},)"
		R"({"name": "new", "type": "double", "value": 2.5}]})");
	EXPECT_EQ(load.status, 0) << load.errors;
	// "old" is gone, not merged, and "kept" has changed from int32 to string. Without a "size",
	// the loaded string gets exactly one NUL after its text.
	expect_same(Stored("prefs"), {{"kept", B_STRING_TYPE, "now a string\0"s},
		{"new", B_DOUBLE_TYPE, bytes_of(2.5)}});

	// An empty list is a valid dump and clears the set.
	load = Tool({"load", "x-app", "prefs", "-"},
		R"({"format": "morphodrome-prefs 1", "values": []})");
	EXPECT_EQ(load.status, 0) << load.errors;
	EXPECT_TRUE(Stored("prefs").empty());

	// The members of a dump in any order.
	load = Tool({"load", "x-app", "prefs", "-"},
		R"({"values": [{"name": "late", "type": "int32", "value": 3}],)"
		R"( "format": "morphodrome-prefs 1"})");
	EXPECT_EQ(load.status, 0) << load.errors;
	expect_same(Stored("prefs"), {{"late", B_INT32_TYPE, bytes_of<int32_t>(3)}});
}

TEST_F(PrefsDumpTest, DamagedDumpsChangeNothing)
{
	Store("prefs", {{"k", B_INT32_TYPE, bytes_of<int32_t>(5)}});
	// The start of a valid dump, left open inside the list. Cases that need a broken ending or
	// several entries add to it directly.
	const std::string head = R"({"format": "morphodrome-prefs 1", "values": [)";
	// Closes the list and the object around one entry, so the entry is the only thing wrong.
	// one("") is a complete empty dump, which is why adding "x" to it tests text after the end.
	auto one = [&](const std::string& entry) { return head + entry + "]}"; };
	// Each row holds a label for the trace, the text fed to the tool and a fragment its error must
	// contain. Some rows sit right at a limit: "abc" with size 3 leaves no room for its NUL and
	// would need 4; bits 0x40000000 are the float 2, which disagrees with value 1; and 1e39 is
	// above the largest float, about 3.4e38. In 01 the number ends after the 0, so the complaint
	// is about a missing ',' or '}'.
	const struct {
		const char* what;
		std::string text;
		const char* error;
	} damages[] = {
		{"nothing", "", "not JSON: unexpected end at byte 0"},
		{"cut short", head + R"({"name": "a", "type": "int32", "val)", "unterminated string"},
		{"text after the end", one("") + "x", "text after the end"},
		{"an array", "[]", "no object"},
		{"another format", R"({"format": "morphodrome-prefs 2", "values": []})", "\"format\""},
		{"no format", R"({"values": []})", "\"format\""},
		{"no values", R"({"format": "morphodrome-prefs 1"})", "no list of \"values\""},
		{"values not a list", R"({"format": "morphodrome-prefs 1", "values": {}})",
			"no list of \"values\""},
		{"an unknown member", R"({"format": "morphodrome-prefs 1", "values": [], "x": 1})",
			"unknown member \"x\""},
		{"a member twice", R"({"format": "morphodrome-prefs 1", "format": "x", "values": []})",
			"given twice"},
		{"a value not an object", one("5"), "not an object"},
		{"a value's unknown member",
			one(R"({"name": "a", "type": "int32", "value": 1, "units": "s"})"),
			"unknown member \"units\""},
		{"no name", one(R"({"type": "int32", "value": 1})"), "one of \"name\" and \"name_hex\""},
		{"both names", one(R"({"name": "a", "name_hex": "61", "type": "int32", "value": 1})"),
			"one of \"name\" and \"name_hex\""},
		{"a name not a string", one(R"({"name": 1, "type": "int32", "value": 1})"),
			"\"name\" is not a string"},
		{"odd name hex", one(R"({"name_hex": "616", "type": "int32", "value": 1})"),
			"\"name_hex\" is not hex bytes"},
		{"a NUL in a name", one(R"({"name": "a\u0000b", "type": "int32", "value": 1})"),
			"holds a NUL"},
		{"no type", one(R"({"name": "a", "value": 1})"), "no \"type\""},
		{"an unknown type", one(R"({"name": "a", "type": "int", "value": 1})"),
			"unknown type \"int\""},
		{"a code for a named type",
			one(R"({"name": "a", "type": "int32", "code": "0x4c4f4e47", "value": 1})"),
			"\"code\" belongs to raw values"},
		{"a short code", one(R"({"name": "a", "type": "raw", "code": "0x4c4f", "hex": ""})"),
			"\"code\" is not 0x and 8 hex digits"},
		{"no value", one(R"({"name": "a", "type": "int32"})"), "no \"value\" or \"hex\""},
		{"int8 300", one(R"({"name": "a", "type": "int8", "value": 300})"),
			"300 is out of the range of int8"},
		{"uint8 -1", one(R"({"name": "a", "type": "uint8", "value": -1})"),
			"out of the range of uint8"},
		{"a fraction for an int32", one(R"({"name": "a", "type": "int32", "value": 1.5})"),
			"1.5 is not a number"},
		{"a string for an int32", one(R"({"name": "a", "type": "int32", "value": "5"})"),
			"not a int32 number"},
		{"a bool as a string", one(R"({"name": "a", "type": "bool", "value": "true"})"),
			"not true or false"},
		{"a float out of range", one(R"({"name": "a", "type": "float", "value": 1e39})"),
			"1e39 is not a float number"},
		{"value and bits apart",
			one(R"({"name": "a", "type": "float", "value": 1, "bits": "0x40000000"})"),
			"\"value\" and \"bits\" disagree"},
		{"short bits", one(R"({"name": "a", "type": "double", "bits": "0x3ff00000"})"),
			"\"bits\" is not 0x and 16 hex digits"},
		{"bits on an int", one(R"({"name": "a", "type": "int32", "value": 1, "bits": "0x1"})"),
			"\"bits\" does not belong to a int32"},
		{"a rect of three", one(R"({"name": "a", "type": "rect", "value": [1, 2, 3]})"),
			"not a list of 4 numbers"},
		{"a rect of strings", one(R"({"name": "a", "type": "rect", "value": ["1", 2, 3, 4]})"),
			"not a float number"},
		{"a colour above 255", one(R"({"name": "a", "type": "color", "value": [1, 2, 3, 256]})"),
			"256 is out of the range of uint8"},
		{"a size below the text",
			one(R"({"name": "a", "type": "string", "value": "abc", "size": 3})"),
			"\"size\" is less than"},
		{"a size beyond any set",
			one(R"({"name": "a", "type": "string", "value": "", "size": 4294967295})"),
			"too large"},
		{"a NUL in a string's text",
			one(R"({"name": "a", "type": "string", "value": "a\u0000b"})"), "holds a NUL"},
		{"a tail not hex", one(R"({"name": "a", "type": "string", "value": "", "tail": "x"})"),
			"\"tail\" is not hex bytes"},
		{"hex not hex", one(R"({"name": "a", "type": "raw", "hex": "0g"})"),
			"\"hex\" is not hex bytes"},
		{"hex beside a value", one(R"({"name": "a", "type": "int8", "value": 1, "hex": "01"})"),
			"\"value\" does not belong"},
		{"raw without hex", one(R"({"name": "a", "type": "raw", "value": 1})"),
			"raw values are given as \"hex\""},
		{"a value twice", head + R"({"name": "a", "type": "int8", "value": 1},)"
			R"({"name": "a", "type": "int8", "value": 2}]})", "value \"a\" given twice"},
		{"invalid UTF-8", one("{\"name\": \"\xff\", \"type\": \"int8\", \"value\": 1}"),
			"invalid UTF-8"},
		{"a lone surrogate", one(R"({"name": "\ud800", "type": "int8", "value": 1})"),
			"lone high surrogate"},
		{"a control character", one("{\"name\": \"a\nb\", \"type\": \"int8\", \"value\": 1}"),
			"control character"},
		{"an unknown escape", one(R"({"name": "\q", "type": "int8", "value": 1})"),
			"unknown escape"},
		{"a leading zero", one(R"({"name": "a", "type": "int8", "value": 01})"),
			"expected ',' or '}'"},
		{"a bare minus", one(R"({"name": "a", "type": "int8", "value": -})"), "bad number"},
		{"a misspelt word", one(R"({"name": "a", "type": "bool", "value": tru})"),
			"unknown word"},
		{"nested too deep", std::string(100, '[') + std::string(100, ']'), "nested too deep"},
		{"nested too deep in a value",
			one(R"({"name": "a", "type": "rect", "value": )" + std::string(100, '[')
				+ std::string(100, ']') + "}"), "nested too deep"},
		// What is wrong is told as of the whole text, whatever comes first in it.
		{"a wrong value, then text that is no JSON",
			head + R"({"name": "a", "type": "int", "value": 1}, {"name": )", "not JSON"},
		{"a wrong value, then a wrong format", R"({"values": [{"name": "a", "type": "int",)"
			R"( "value": 1}], "format": "morphodrome-prefs 2"})", "\"format\""},
		{"a wrong value, then an unknown member",
			head + R"({"name": "a", "type": "int"}], "extra": 1})", "unknown member \"extra\""},
	};
	// Taken once, so every case is held against the same starting state. The tree includes
	// modification times, so rewriting the file with the same bytes would count as a change too.
	std::string before = Tree();
	for (const auto& damage : damages) {
		SCOPED_TRACE(damage.what);
		ProcessResult run = Tool({"load", "x-app", "prefs", "-"}, damage.text);
		EXPECT_EQ(run.status, 2);
		EXPECT_NE(run.errors.find(damage.error), std::string::npos) << run.errors;
		EXPECT_EQ(Tree(), before);
	}
	// A missing file, and the set of a new application: nothing is made.
	ProcessResult run = Tool({"load", "x-new", "prefs", fRoot + "/absent.json"});
	// An input file that cannot be opened gives the same status as a damaged dump.
	EXPECT_EQ(run.status, 2);
	EXPECT_NE(run.errors.find("No such file"), std::string::npos) << run.errors;
	EXPECT_EQ(Tree(), before);
}
