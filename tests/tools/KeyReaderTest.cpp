// Keys out of the bytes a terminal sends, arrows and function keys among them.
#include <KeyReader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(KeyReaderTest, BytesGiveTheClocksKeysAndNothingElse)
{
	using K = Key;
	const struct Case {
		const char* label;
		std::string bytes;
		std::vector<Key> keys;
		bool escapePending;
	} cases[] = {
		{"quit", "q", {K::kQuit}, false},
		{"caps lock", "QDTC", {K::kQuit, K::kShowDate, K::kToggleArmyTime, K::kNextColor},
			false},
		{"each key once", "dtc", {K::kShowDate, K::kToggleArmyTime, K::kNextColor}, false},
		{"other keys", "xz 1\r\n\t", {}, false},
		{"Escape waits for what follows", "\x1b", {}, true},
		{"an arrow", "\x1b[A", {}, false},
		{"an arrow in application mode", "\x1bOA", {}, false},
		{"a function key", "\x1b[15~", {}, false},
		{"a modified arrow, then q", "\x1b[1;5Dq", {K::kQuit}, false},
		{"Alt with q", "\x1bq", {}, false},
		{"Escape twice: one, and one waiting", "\x1b\x1b", {K::kQuit}, true},
		{"the letters inside a sequence are not keys", "\x1b[1;2c", {}, false},
		{"a sequence cut short by Escape", "\x1b[1\x1b", {}, true},
	};
	for (const Case& c : cases) {
		KeyReader reader;
		std::vector<Key> keys;
		reader.Feed(c.bytes.data(), c.bytes.size(), &keys);
		EXPECT_EQ(keys, c.keys) << c.label;
		EXPECT_EQ(reader.EscapePending(), c.escapePending) << c.label;
	}
}

TEST(KeyReaderTest, ALoneEscapeQuitsOnlyWhenNothingFollowsInTime)
{
	std::vector<Key> keys;
	KeyReader reader;
	reader.Feed("\x1b", 1, &keys);
	reader.Flush(&keys);
	EXPECT_EQ(keys, std::vector<Key>{Key::kQuit});
	EXPECT_FALSE(reader.EscapePending());

	// The rest of an arrow arriving in a later read is still an arrow.
	keys.clear();
	reader.Feed("\x1b", 1, &keys);
	reader.Feed("[B", 2, &keys);
	reader.Flush(&keys);
	EXPECT_TRUE(keys.empty());

	// A sequence cut off by the wait is dropped, and the next key reads plainly.
	reader.Feed("\x1b[2", 3, &keys);
	reader.Flush(&keys);
	reader.Feed("d", 1, &keys);
	EXPECT_EQ(keys, std::vector<Key>{Key::kShowDate});
}
