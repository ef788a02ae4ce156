// Stored values as the store can hand them out: the bytes of a damaged file or of an add-on
// that keeps anything, each in a heap block of exactly its size (so that the address
// sanitizer sees any read past it), and values through the real built-in store.
#include "ClockSetFixture.h"
#include "StoredSettings.h"

#include <TypeConstants.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A value's bytes in a block of exactly that size.
struct Bytes {
	// Empty content still gets a block of one byte, so a value of size 0 has a real address and a
	// reader has only the size to tell it that nothing is there.
	explicit Bytes(const std::vector<uint8>& content)
		:
		size(content.size()),
		block(new uint8[content.empty() ? 1 : content.size()])
	{
		// An empty vector's data() may be null, and memcpy wants valid pointers even for a length
		// of 0.
		if (!content.empty())
			memcpy(block.get(), content.data(), content.size());
	}
	size_t size;
	std::unique_ptr<uint8[]> block;
};

// Builds a string value: the characters, a zero if terminated, then filler up to padTo bytes.
// text("Red", true, 64) gives "Red", one zero and 60 times 'x'; a padTo no larger than what is
// already there adds nothing.
std::vector<uint8>
text(const std::string& characters, bool terminated = true, size_t padTo = 0)
{
	std::vector<uint8> bytes(characters.begin(), characters.end());
	if (terminated)
		bytes.push_back(0);
	// The filler is not zero, so a reader that ran on past the terminator would show it in the
	// name.
	while (bytes.size() < padTo)
		bytes.push_back('x');
	return bytes;
}

// The four floats in the order left, top, right, bottom, in the machine's own byte order: 16
// bytes, the size that the frame test below takes as the only good one.
std::vector<uint8>
rect_bytes(float l, float t, float r, float b)
{
	float sides[4] = {l, t, r, b};
	return std::vector<uint8>((uint8*)sides, (uint8*)sides + sizeof(sides));
}

}

// The buffer has 64 bytes, so the longest name taken is 63 characters and their zero. With 64
// characters the zero is the 65th byte, and the value counts as absent rather than being cut.
TEST(StoredValueTest, ColourNameIsTakenOnlyWhenItsTerminatorFits)
{
	const struct Case {
		const char* label;
		std::vector<uint8> bytes;
		type_code type;
		const char* expected;	// NULL: treated as absent
	} cases[] = {
		{"name in 64 bytes", text("DeepPink", true, 64), B_STRING_TYPE, "DeepPink"},
		{"bytes behind the terminator", text("Red", true, 64), B_STRING_TYPE, "Red"},
		{"exactly its size", text("Red"), B_STRING_TYPE, "Red"},
		{"empty name", text(""), B_STRING_TYPE, ""},
		{"63 characters", text(std::string(63, 'a')), B_STRING_TYPE, "63a"},
		{"64 characters", text(std::string(64, 'a')), B_STRING_TYPE, NULL},
		{"long name in a long value", text(std::string(100, 'b'), true, 120), B_STRING_TYPE,
			NULL},
		{"64 bytes without terminator", text(std::string(64, 'a'), false), B_STRING_TYPE, NULL},
		{"3 bytes without terminator", text("Red", false), B_STRING_TYPE, NULL},
		{"size 0", {}, B_STRING_TYPE, NULL},
		{"other type", text("Red", true, 64), B_RAW_TYPE, NULL},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		Bytes value(c.bytes);
		char buffer[64];
		memset(buffer, '#', sizeof(buffer));
		// Keeps all 64 bytes, not just the text up to a zero, so that the comparison after a
		// refusal notices a change anywhere in the buffer.
		const std::string untouched(buffer, sizeof(buffer));
		bool found = string_value(value.block.get(), value.size, c.type, buffer,
			sizeof(buffer));
		EXPECT_EQ(found, c.expected != NULL);
		// The expected name "63a" is shorthand for 63 letters 'a', compared here as that long
		// string.
		if (c.expected == NULL)
			EXPECT_EQ(std::string(buffer, sizeof(buffer)), untouched);
		else if (strcmp(c.expected, "63a") == 0)
			EXPECT_EQ(std::string(buffer), std::string(63, 'a'));
		else
			EXPECT_STREQ(buffer, c.expected);
	}
}

TEST(StoredValueTest, FlagIsTheFirstByteOfABoolValue)
{
	const struct Case {
		const char* label;
		std::vector<uint8> bytes;
		type_code type;
		int expected;	// -1: treated as absent
	} cases[] = {
		{"zero", {0}, B_BOOL_TYPE, 0},
		{"one", {1}, B_BOOL_TYPE, 1},
		{"any other value", {7}, B_BOOL_TYPE, 1},
		{"longer, first byte 0", {0, 1, 1, 1}, B_BOOL_TYPE, 0},
		{"longer, first byte 1", {1, 0}, B_BOOL_TYPE, 1},
		{"size 0", {}, B_BOOL_TYPE, -1},
		{"a 4-byte integer", {1, 0, 0, 0}, B_INT32_TYPE, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		Bytes value(c.bytes);
		// What is not found leaves the caller's default; both defaults are tried.
		for (bool initial : {false, true}) {
			bool flag = initial;
			EXPECT_EQ(flag_value(value.block.get(), value.size, c.type, &flag),
				c.expected >= 0);
			// A found flag must come out the same from both defaults: {7} gives true even when the
			// flag began as false. An absent one must leave whichever default was there.
			EXPECT_EQ(flag, c.expected >= 0 ? c.expected == 1 : initial);
		}
	}
}

TEST(StoredValueTest, FrameIsARectOfExactlySixteenFiniteBytes)
{
	std::vector<uint8> good = rect_bytes(300, 200, 524, 264);
	std::vector<uint8> longer = good;
	// The first 16 bytes are still the good rectangle, so the size of 20 is the only ground for
	// refusing this value.
	longer.resize(20, 0);
	const struct Case {
		const char* label;
		std::vector<uint8> bytes;
		type_code type;
		bool found;
	} cases[] = {
		{"16 bytes", good, B_RECT_TYPE, true},
		{"12 bytes", std::vector<uint8>(good.begin(), good.begin() + 12), B_RECT_TYPE, false},
		{"20 bytes", longer, B_RECT_TYPE, false},
		{"size 0", {}, B_RECT_TYPE, false},
		{"not a number", rect_bytes(NAN, 200, 524, 264), B_RECT_TYPE, false},
		{"infinite", rect_bytes(0, INFINITY, 524, 264), B_RECT_TYPE, false},
		{"other type", good, B_RAW_TYPE, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		Bytes value(c.bytes);
		// Differs from the good rectangle on every side, so a refused value that was written all
		// the same would show.
		BRect frame(1, 2, 3, 4);
		EXPECT_EQ(frame_value(value.block.get(), value.size, c.type, &frame), c.found);
		EXPECT_EQ(frame, c.found ? BRect(300, 200, 524, 264) : BRect(1, 2, 3, 4));
	}
}

TEST(StoredValueTest, CopyCutFitsTheBufferAndTerminates)
{
	const std::string title(200, 't');
	// Room for 131 characters and the zero: of the 200 letters in the title, 69 are cut off.
	char key[132];
	copy_cut(key, title.c_str(), sizeof(key));
	EXPECT_EQ(std::string(key), std::string(131, 't'));
	// Copied over the long text, so the comparison also shows that the zero stands right behind
	// the shorter one.
	copy_cut(key, "Morphodrome", sizeof(key));
	EXPECT_STREQ(key, "Morphodrome");
	copy_cut(key, NULL, sizeof(key));
	EXPECT_STREQ(key, "");
}

// The same checks on what the built-in store holds, read back from its file.
class StoredSettingsTest : public ClockSetFixture {};

TEST_F(StoredSettingsTest, ValuesComeBackFromTheSettingsFile)
{
	// As the clock writes it: zeros behind the name.
	std::vector<uint8> name = text("DeepPink");
	// The name and its terminator take 9 bytes; the other 55 become zero, which makes up the 64
	// bytes stored below.
	name.resize(64, 0);
	ASSERT_EQ(PREFSetData(fSet, kColorNameKey, name.data(), 64, B_STRING_TYPE), B_OK);
	uint8 on = 1;
	ASSERT_EQ(PREFSetData(fSet, kButtonOneShowsDateKey, &on, 1, B_BOOL_TYPE), B_OK);
	std::vector<uint8> frame = rect_bytes(300, 200, 524, 264);
	ASSERT_EQ(PREFSetData(fSet, "Morphodrome", frame.data(), 16, B_RECT_TYPE), B_OK);
	// The set is saved, disposed of and loaded again, so the reads below get what the file holds
	// and not what was left in memory. fSet is a new set from here on.
	Reopen();

	char buffer[64] = "";
	EXPECT_TRUE(read_stored_string(fSet, kColorNameKey, buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "DeepPink");
	bool flag = false;
	EXPECT_TRUE(read_stored_flag(fSet, kButtonOneShowsDateKey, &flag));
	EXPECT_TRUE(flag);
	// Nothing was stored under kArmyTimeKey. Starting from true shows that a missing value leaves
	// the caller's default alone instead of clearing it.
	flag = true;
	EXPECT_FALSE(read_stored_flag(fSet, kArmyTimeKey, &flag));
	EXPECT_TRUE(flag);
	BRect stored;
	EXPECT_TRUE(read_stored_frame(fSet, "Morphodrome", &stored));
	EXPECT_EQ(stored, BRect(300, 200, 524, 264));
}

TEST_F(StoredSettingsTest, StoredValuesOfTheWrongKindAreAbsent)
{
	// What the built-in store can hold that the clock must still refuse.
	std::string longName(100, 'b');
	// 101 bytes with the terminator, which therefore lies outside the 64-byte buffer used for
	// reading: right type, but too long.
	ASSERT_EQ(PREFSetData(fSet, kColorNameKey, longName.c_str(),
		(ssize_t)longName.size() + 1, B_STRING_TYPE), B_OK);
	// A byte of this integer is 1 and could pass for a set flag; the type is what rules it out.
	int32 four = 1;
	ASSERT_EQ(PREFSetData(fSet, kArmyTimeKey, &four, 4, B_INT32_TYPE), B_OK);
	// Wrong in both ways for a frame: a string type, and 6 bytes with the terminator instead of
	// 16.
	ASSERT_EQ(PREFSetData(fSet, "Morphodrome", "frame", 6, B_STRING_TYPE), B_OK);
	Reopen();

	char buffer[64] = "keep";
	EXPECT_FALSE(read_stored_string(fSet, kColorNameKey, buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "keep");
	bool flag = false;
	EXPECT_FALSE(read_stored_flag(fSet, kArmyTimeKey, &flag));
	BRect frame(1, 2, 3, 4);
	EXPECT_FALSE(read_stored_frame(fSet, "Morphodrome", &frame));
	EXPECT_EQ(frame, BRect(1, 2, 3, 4));
	// A key that was not stored is reported just like a value of the wrong kind.
	EXPECT_FALSE(read_stored_string(fSet, "absent", buffer, sizeof(buffer)));
}

TEST_F(StoredSettingsTest, ValuesAreWrittenWithTheClocksTypesAndSizes)
{
	// Unlike reading, which refuses a name that is too long, writing cuts it: 100 letters become
	// 63 and a zero.
	ASSERT_EQ(store_color_name(fSet, std::string(100, 'n').c_str()), B_OK);
	ASSERT_EQ(store_flag(fSet, kArmyTimeKey, true), B_OK);
	ASSERT_EQ(store_flag(fSet, kButtonOneShowsDateKey, false), B_OK);
	Reopen();

	// Read with PREFGetData and not with the read_stored functions, which hand back only the value
	// and would hide the stored type and size.
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	ASSERT_EQ(PREFGetData(fSet, kColorNameKey, &data, &size, &type), B_OK);
	EXPECT_EQ(type, B_STRING_TYPE);
	// An assertion, since the comparison below reads 64 bytes from data and must not run if there
	// are fewer.
	ASSERT_EQ(size, 64);
	std::vector<uint8> expected(63, 'n');
	expected.push_back(0);
	EXPECT_EQ(std::vector<uint8>((const uint8*)data, (const uint8*)data + 64), expected);

	// One flag stored as true and one as false, so that a byte written the same for both would
	// fail.
	const struct {
		const char* key;
		uint8 byte;
	} flags[] = {{kArmyTimeKey, 1}, {kButtonOneShowsDateKey, 0}};
	for (const auto& flag : flags) {
		ASSERT_EQ(PREFGetData(fSet, flag.key, &data, &size, &type), B_OK);
		EXPECT_EQ(type, B_BOOL_TYPE) << flag.key;
		ASSERT_EQ(size, 1) << flag.key;
		EXPECT_EQ(*(const uint8*)data, flag.byte) << flag.key;
	}
}
