// Stored values read back through the real store, crafted as a damaged or foreign settings
// file could hold them.
#include "SettingsFixture.h"
#include "StoredSettings.h"

#include <TypeConstants.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One stored value and what reading it should give. The bytes go into the store exactly as listed,
// so a case decides for itself whether they hold a terminator. expected is compared only when
// found is true, and nullptr there stands for 63 times 'a'.
struct StringCase {
	const char* label;
	std::vector<char> bytes;
	type_code type;
	bool found;
	const char* expected;
};

// Makes a value of exactly size bytes. The NUL is written only if text is shorter than size: "Red"
// in 4 bytes ends in one, while 64 characters in 64 bytes would get none.
std::vector<char>
padded(const std::string& text, size_t size)
{
	// The filler is 'x' and not zero, so that bytes after the text cannot pass for a terminator.
	std::vector<char> bytes(size, 'x');
	memcpy(bytes.data(), text.data(), std::min(text.size(), size));
	if (text.size() < size)
		bytes[text.size()] = '\0';
	return bytes;
}

}

class StoredSettingsTest : public SettingsFixture {};

TEST_F(StoredSettingsTest, ColourNameIsTakenOnlyWhenItsTerminatorFits)
{
	// The limit is the 64-byte buffer below: 63 characters and their NUL just fill it, 64
	// characters need a 65th byte. Length and type are varied separately, so "Red" is refused when
	// it lacks its NUL or is stored as raw data.
	const StringCase cases[] = {
		{"name in 64 bytes", padded("DeepPink", 64), B_STRING_TYPE, true, "DeepPink"},
		{"short value", padded("Red", 4), B_STRING_TYPE, true, "Red"},
		{"63 characters", padded(std::string(63, 'a'), 64), B_STRING_TYPE, true, nullptr},
		{"64 characters then NUL", padded(std::string(64, 'a'), 65), B_STRING_TYPE, false, ""},
		{"64 bytes, no NUL", std::vector<char>(64, 'a'), B_STRING_TYPE, false, ""},
		{"long text, NUL at 100", padded(std::string(100, 'b'), 120), B_STRING_TYPE, false, ""},
		{"3 bytes, no NUL", {'R', 'e', 'd'}, B_STRING_TYPE, false, ""},
		{"empty value", {}, B_STRING_TYPE, false, ""},
		{"other type", padded("Red", 64), B_RAW_TYPE, false, ""},
	};
	for (const StringCase& c : cases) {
		SCOPED_TRACE(c.label);
		ASSERT_EQ(PREFSetData(gSettings.set, kColorNameKey, c.bytes.data(),
			(ssize_t)c.bytes.size(), c.type), B_OK);
		char buffer[64];
		// 63 '#' and a NUL make a string no case stores, so text copied before a refusal would
		// show up in the comparison.
		memset(buffer, '#', sizeof(buffer));
		buffer[sizeof(buffer) - 1] = '\0';
		const std::string untouched(buffer);
		bool found = read_stored_string(gSettings.set, kColorNameKey, buffer, sizeof(buffer));
		EXPECT_EQ(found, c.found);
		if (!c.found)
			EXPECT_EQ(std::string(buffer), untouched);
		else if (c.expected != nullptr)
			EXPECT_STREQ(buffer, c.expected);
		else
			EXPECT_EQ(std::string(buffer), std::string(63, 'a'));
	}
}

TEST_F(StoredSettingsTest, AbsentColourNameIsNotFound)
{
	char buffer[64] = "keep";
	EXPECT_FALSE(read_stored_string(gSettings.set, kColorNameKey, buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "keep");
}

// The type decides before the content: 1, 0, 0, 0 stored as an integer is not found, though its
// first byte alone would read as true.
TEST_F(StoredSettingsTest, FlagIsTheFirstByteOfABoolValue)
{
	struct Case {
		const char* label;
		std::vector<uint8> bytes;
		type_code type;
		bool found;
		bool value;
	} cases[] = {
		{"zero", {0}, B_BOOL_TYPE, true, false},
		{"one", {1}, B_BOOL_TYPE, true, true},
		{"any other value", {7}, B_BOOL_TYPE, true, true},
		{"longer, first byte counts", {0, 1, 1, 1}, B_BOOL_TYPE, true, false},
		{"size 0", {}, B_BOOL_TYPE, false, false},
		{"a 4-byte integer", {1, 0, 0, 0}, B_INT32_TYPE, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		ASSERT_EQ(PREFSetData(gSettings.set, kArmyTimeKey, c.bytes.data(),
			(ssize_t)c.bytes.size(), c.type), B_OK);
		// A value that is not found leaves the caller's default; both defaults are tried.
		for (bool initial : {false, true}) {
			// With a single default, a case expecting that same value would pass even if nothing
			// had been written.
			bool value = initial;
			EXPECT_EQ(read_stored_flag(gSettings.set, kArmyTimeKey, &value), c.found);
			EXPECT_EQ(value, c.found ? c.value : initial);
		}
	}
}

TEST_F(StoredSettingsTest, FrameIsARectOfExactlySixteenBytes)
{
	const float good[4] = {300, 200, 524, 264};
	std::vector<uint8> sixteen((const uint8*)good, (const uint8*)good + 16);
	std::vector<uint8> twenty = sixteen;
	// The first 16 bytes stay a valid frame, so only the size can be the reason for refusal.
	twenty.resize(20, 0);
	std::vector<uint8> twelve(sixteen.begin(), sixteen.begin() + 12);
	// Size and type are right here and one edge is NAN, so only a look at the numbers can refuse
	// it.
	const float notANumber[4] = {NAN, 200, 524, 264};
	std::vector<uint8> nan((const uint8*)notANumber, (const uint8*)notANumber + 16);
	struct Case {
		const char* label;
		std::vector<uint8> bytes;
		type_code type;
		bool found;
	} cases[] = {
		{"16 bytes", sixteen, B_RECT_TYPE, true},
		{"12 bytes", twelve, B_RECT_TYPE, false},
		{"20 bytes", twenty, B_RECT_TYPE, false},
		{"empty", {}, B_RECT_TYPE, false},
		{"not a number", nan, B_RECT_TYPE, false},
		{"other type", sixteen, B_RAW_TYPE, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		ASSERT_EQ(PREFSetData(gSettings.set, "Morphodrome", c.bytes.data(),
			(ssize_t)c.bytes.size(), c.type), B_OK);
		// Differs from the stored frame in each edge, which tells a partly filled result from an
		// untouched one.
		BRect frame(1, 2, 3, 4);
		EXPECT_EQ(read_stored_frame(gSettings.set, "Morphodrome", &frame), c.found);
		BRect expected = c.found ? BRect(300, 200, 524, 264) : BRect(1, 2, 3, 4);
		EXPECT_EQ(frame.left, expected.left);
		EXPECT_EQ(frame.top, expected.top);
		EXPECT_EQ(frame.right, expected.right);
		EXPECT_EQ(frame.bottom, expected.bottom);
	}
}

TEST_F(StoredSettingsTest, ValuesSurviveTheSettingsFile)
{
	std::vector<char> name = padded("DeepPink", 64);
	ASSERT_EQ(PREFSetData(gSettings.set, kColorNameKey, name.data(), 64, B_STRING_TYPE), B_OK);
	uint8 on = 1;
	ASSERT_EQ(PREFSetData(gSettings.set, kButtonOneShowsDateKey, &on, 1, B_BOOL_TYPE), B_OK);
	// Reopening sets gSettings.set anew, so the reads below must take it from there and not from a
	// pointer kept earlier.
	Reopen();
	char buffer[64] = "";
	EXPECT_TRUE(read_stored_string(gSettings.set, kColorNameKey, buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "DeepPink");
	bool flag = false;
	EXPECT_TRUE(read_stored_flag(gSettings.set, kButtonOneShowsDateKey, &flag));
	EXPECT_TRUE(flag);
}

TEST(CopyCutTest, CutsToTheBufferAndTerminates)
{
	const std::string title(200, 't');
	// Room for 131 characters and the NUL, so 69 of the 200 are cut.
	char key[132];
	copy_cut(key, title.c_str(), sizeof(key));
	EXPECT_EQ(std::string(key), std::string(131, 't'));
	// The buffer still holds 131 't', so the shorter text matches only if its own NUL is written
	// after 11 characters.
	copy_cut(key, "Morphodrome", sizeof(key));
	EXPECT_STREQ(key, "Morphodrome");
	// NULL counts as empty text and must clear the previous title.
	copy_cut(key, NULL, sizeof(key));
	EXPECT_STREQ(key, "");
}
