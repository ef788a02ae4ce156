// Damaged, truncated and hostile input: every one is refused and leaves the message empty.
#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "MessageTestUtils.h"

namespace {

// The worked example of the native format: "name" = "hi" (field 0), "b" = true (field 1).
// Offsets used below: header 0..67, field 0 at 68, field 1 at 92, data at 116.
std::vector<uint8> worked_example()
{
	BMessage message('abcd');
	message.AddString("name", "hi");
	message.AddBool("b", true);
	return flatten(message);
}

// The R5 worked example with 4-byte sizes: header 0..16, "name" record 17..38,
// "b" record 39..50, terminator 51.
std::vector<uint8> r5_example()
{
	return from_hex(
		"31 42 4f 46 62 62 63 98 34 00 00 00 64 63 62 61"
		"01 09 52 54 53 43 08 00 00 00 04 6e 61 6d 65 03"
		"00 00 00 68 69 00 00 0d 4c 4f 4f 42 01 00 00 00"
		"01 62 01 00");
}

void put32(std::vector<uint8>& bytes, size_t offset, uint32 value)
{
	memcpy(&bytes[offset], &value, 4);
}

void put16(std::vector<uint8>& bytes, size_t offset, uint16 value)
{
	memcpy(&bytes[offset], &value, 2);
}

// Reads 'bytes' from a heap block of exactly their size, into a message that held something.
void expect_refused(const std::vector<uint8>& bytes, status_t expected, const std::string& what)
{
	BMessage message('old ');
	message.AddString("old", "content");
	char* exact = new char[bytes.size()];
	if (!bytes.empty())
		memcpy(exact, bytes.data(), bytes.size());
	status_t status = message.Unflatten(exact, bytes.size());
	delete[] exact;
	EXPECT_EQ(status, expected) << what;
	EXPECT_TRUE(message.IsEmpty()) << what;
	EXPECT_EQ(message.what, 0u) << what;
}

// Renames "b" to "e", which shares bucket 2 with "name", and chains field 0 to field 1.
void chain_both_in_bucket_2(std::vector<uint8>& bytes)
{
	bytes[116 + 12] = 'e';
	put32(bytes, 52, (uint32)-1);
	put32(bytes, 56, 0);
	put32(bytes, 68 + 20, 1);
}

struct Damage {
	const char* what;
	std::function<void(std::vector<uint8>&)> apply;
	status_t expected = B_BAD_VALUE;
};

TEST(MessageDamageTest, DamagedNativeMessages)
{
	const Damage damages[] = {
		{ "unknown magic", [](auto& b) { memcpy(&b[0], "XMF1", 4); }, B_NOT_A_MESSAGE },
		{ "magic of the other byte order", [](auto& b) { memcpy(&b[0], "1FMH", 4); },
			B_NOT_A_MESSAGE },
		{ "header not marked valid", [](auto& b) { put32(b, 8, 0); } },
		{ "passed by area", [](auto& b) { put32(b, 8, 0x81); } },
		{ "data size past the end", [](auto& b) { put32(b, 36, 16); } },
		{ "data size huge", [](auto& b) { put32(b, 36, 0xffffffff); } },
		{ "one field too many", [](auto& b) { put32(b, 40, 3); } },
		{ "field count wrapping 32 bits", [](auto& b) { put32(b, 40, 0x0aaaaaab); } },
		{ "field count huge", [](auto& b) { put32(b, 40, 0xffffffff); } },
		{ "no hash buckets", [](auto& b) { put32(b, 44, 0); } },
		{ "more hash buckets than the header has", [](auto& b) { put32(b, 44, 6); } },
		{ "hash entry past the fields", [](auto& b) { put32(b, 52, 2); } },
		{ "hash entry negative", [](auto& b) { put32(b, 52, (uint32)-5); } },
		{ "field reached from no bucket", [](auto& b) { put32(b, 52, (uint32)-1); } },
		{ "fields in each other's buckets",
			[](auto& b) { put32(b, 52, 0); put32(b, 56, 1); } },
		{ "chain looping on itself", [](auto& b) { put32(b, 68 + 20, 0); } },
		{ "chain cycle between two fields", [](auto& b) {
			chain_both_in_bucket_2(b);
			put32(b, 92 + 20, 0);
		} },
		{ "next field equal to the field count", [](auto& b) { put32(b, 92 + 20, 2); } },
		{ "next field below -1", [](auto& b) { put32(b, 92 + 20, (uint32)-2); } },
		{ "field not marked valid", [](auto& b) { put16(b, 92, 0x0002); } },
		{ "unknown field flag", [](auto& b) { put16(b, 92, 0x0007); } },
		{ "name length zero", [](auto& b) { put16(b, 92, 0x0003); put16(b, 94, 0); } },
		{ "name without NUL", [](auto& b) { b[116 + 4] = 'X'; } },
		{ "NUL inside the name", [](auto& b) { b[116 + 2] = 0; } },
		{ "name running past the data", [](auto& b) { put16(b, 94, 200); } },
		{ "field offset past the data", [](auto& b) { put32(b, 92 + 16, 13); } },
		{ "field offset wrapping 32 bits", [](auto& b) { put32(b, 92 + 16, 0xfffffffe); } },
		{ "field data size wrapping 32 bits",
			[](auto& b) { put32(b, 92 + 12, 0xfffffff5); } },
		{ "fields sharing bytes", [](auto& b) {
			// Field 1 re-reads field 0's block under field 0's name length.
			put16(b, 92, 0x0001);
			put16(b, 94, 5);
			put32(b, 92 + 4, 'CSTR');
			put32(b, 92 + 12, 7);
			put32(b, 92 + 16, 0);
		} },
		{ "fixed field with no items", [](auto& b) { put32(b, 92 + 8, 0); } },
		{ "fixed items not dividing the data", [](auto& b) {
			// Two bool items would need two bytes.
			put32(b, 92 + 8, 2);
		} },
		{ "variable field with no items", [](auto& b) { put32(b, 68 + 8, 0); } },
		{ "variable item running over", [](auto& b) { put32(b, 116 + 5, 4); } },
		{ "variable item leaving slack", [](auto& b) { put32(b, 116 + 5, 2); b[116 + 10] = 0; } },
		{ "variable items outnumbering their bytes", [](auto& b) { put32(b, 68 + 8, 2); } },
		{ "variable item of zero bytes leaving slack", [](auto& b) { put32(b, 116 + 5, 0); } },
		{ "fixed field of zero bytes with two items",
			[](auto& b) { put32(b, 92 + 12, 0); put32(b, 92 + 8, 2); } },
		{ "fixed field of zero bytes with a huge count",
			[](auto& b) { put32(b, 92 + 12, 0); put32(b, 92 + 8, 0xffffffff); } },
		{ "zero-byte items outnumbering their length words", [](auto& b) {
			// "hi" becomes one empty item and three bytes that cannot be a second one.
			put32(b, 116 + 5, 0);
			put32(b, 68 + 8, 2);
		} },
	};
	for (const Damage& damage : damages) {
		std::vector<uint8> bytes = worked_example();
		damage.apply(bytes);
		expect_refused(bytes, damage.expected, damage.what);
	}
}

// What the bytes of an item mean is no damage: these read, and the typed finders judge them.
TEST(MessageDamageTest, OddItemsAreNoDamage)
{
	const Damage odd[] = {
		{ "string item without NUL", [](auto& b) { b[116 + 11] = '!'; } },
		{ "int32 of one byte", [](auto& b) { put32(b, 92 + 4, 'LONG'); } },
		{ "bool of zero bytes", [](auto& b) { put32(b, 92 + 12, 0); } },
		{ "variable item of zero bytes", [](auto& b) {
			// The string field's block shrinks to its name and one empty item.
			put32(b, 116 + 5, 0);
			put32(b, 68 + 12, 4);
		} },
	};
	for (const Damage& damage : odd) {
		std::vector<uint8> bytes = worked_example();
		damage.apply(bytes);
		BMessage message;
		ASSERT_EQ(unflatten(message, bytes), B_OK) << damage.what;
		EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2) << damage.what;
		BMessage again;
		ASSERT_EQ(unflatten(again, flatten(message)), B_OK) << damage.what;
		EXPECT_EQ(flatten(again), flatten(message)) << damage.what;
	}
}

TEST(MessageDamageTest, OneBucketChainWithoutTheCycleReads)
{
	std::vector<uint8> bytes = worked_example();
	chain_both_in_bucket_2(bytes);
	BMessage message;
	ASSERT_EQ(unflatten(message, bytes), B_OK);
	EXPECT_TRUE(message.FindBool("e"));
}

TEST(MessageDamageTest, DuplicateNames)
{
	BMessage message;
	message.AddBool("n1", true);
	message.AddBool("n2", false);
	std::vector<uint8> bytes = flatten(message);
	// The second field's name is at data offset 4 (after "n1\0" and its item).
	size_t data = 68 + 2 * 24;
	bytes[data + 4 + 1] = '1';
	expect_refused(bytes, B_BAD_VALUE, "two fields named n1");
}

TEST(MessageDamageTest, DamagedR5Messages)
{
	const Damage damages[] = {
		{ "header not marked valid", [](auto& b) { b[16] = 0x00; } },
		{ "flattened size past the buffer", [](auto& b) { put32(b, 8, 53); } },
		{ "flattened size below a header", [](auto& b) { put32(b, 8, 17); } },
		{ "flattened size negative", [](auto& b) { put32(b, 8, 0xfffffff0); } },
		{ "record past the flattened size", [](auto& b) { put32(b, 8, 45); } },
		{ "terminator past the flattened size", [](auto& b) { put32(b, 8, 51); } },
		{ "target block past the end", [](auto& b) { b[16] = 0x03; put32(b, 8, 20); } },
		{ "unknown record flag", [](auto& b) { b[17] = 0x19; } },
		{ "record data length zero", [](auto& b) { put32(b, 22, 0); } },
		{ "record data length past the end", [](auto& b) { put32(b, 22, 0x7ffffff0); } },
		{ "record data length negative", [](auto& b) { put32(b, 22, 0x80000000); } },
		{ "record count zero", [](auto& b) {
			// Turn "b" into a record with an explicit count: the length word becomes it.
			b[39] = 0x05;
			put32(b, 44, 0);
		} },
		{ "name with a NUL", [](auto& b) { b[29] = 0; } },
		{ "name past the end", [](auto& b) { b[26] = 0xff; } },
		{ "variable item running over", [](auto& b) { put32(b, 31, 5); } },
		{ "variable item of zero bytes", [](auto& b) { put32(b, 31, 0); } },
	};
	for (const Damage& damage : damages) {
		std::vector<uint8> bytes = r5_example();
		damage.apply(bytes);
		expect_refused(bytes, damage.expected, damage.what);
	}
	// A string without its NUL is an odd item, not damage.
	std::vector<uint8> open = r5_example();
	open[37] = 'x';
	BMessage message;
	ASSERT_EQ(unflatten(message, open), B_OK);
	EXPECT_EQ(message.FindString("name"), nullptr);
	EXPECT_TRUE(message.FindBool("b"));
}

TEST(MessageDamageTest, OtherDamagedR5Records)
{
	std::vector<uint8> twice = from_hex(
		"31 42 4f 46 00 00 00 00 00 00 00 00 64 63 62 61 01"
		"0d 4c 4f 4f 42 01 00 00 00 01 62 01"
		"0d 4c 4f 4f 42 01 00 00 00 01 62 00 00");
	put32(twice, 8, twice.size());
	expect_refused(twice, B_BAD_VALUE, "two records named b");
	twice[39] = 'c';
	BMessage distinct;
	EXPECT_EQ(unflatten(distinct, twice), B_OK) << "the same records under two names";

	// One 3-byte string needs 8 bytes with its length and padding; 16 leaves slack.
	std::vector<uint8> slack = from_hex(
		"31 42 4f 46 00 00 00 00 2e 00 00 00 64 63 62 61 01"
		"09 52 54 53 43 10 00 00 00 01 73"
		"03 00 00 00 68 69 00 00 00 00 00 00 00 00 00 00"
		"00");
	put32(slack, 8, slack.size());
	expect_refused(slack, B_BAD_VALUE, "variable record with slack");

	// Two fixed bools in one byte.
	std::vector<uint8> fixed = from_hex(
		"31 42 4f 46 00 00 00 00 00 00 00 00 64 63 62 61 01"
		"05 4c 4f 4f 42 02 00 00 00 01 00 00 00 01 62 01 00");
	put32(fixed, 8, fixed.size());
	expect_refused(fixed, B_BAD_VALUE, "fixed record not dividing");
	fixed[22] = 1;
	BMessage one;
	EXPECT_EQ(unflatten(one, fixed), B_OK) << "the same record with one item reads";
}

TEST(MessageDamageTest, EveryTruncationIsRefused)
{
	BMessage child('chld');
	child.AddString("s", "child");
	BMessage rich('rich');
	rich.AddString("text", "a string");
	rich.AddInt32("numbers", 1);
	rich.AddInt32("numbers", 2);
	rich.AddRect("frame", BRect(0, 0, 10, 10));
	rich.AddMessage("child", &child);
	std::vector<std::pair<std::string, std::vector<uint8>>> valid = {
		{ "worked example", worked_example() },
		{ "rich message", flatten(rich) },
		{ "empty message", flatten(BMessage()) },
		{ "R5 example", r5_example() },
		{ "R5 example with one-byte sizes", from_hex(
			"31 42 4f 46 62 62 63 92 2e 00 00 00 64 63 62 61"
			"01 0b 52 54 53 43 08 04 6e 61 6d 65 03 00 00 00"
			"68 69 00 00 0f 4c 4f 4f 42 01 01 62 01 00") },
	};
	for (const auto& [name, bytes] : valid) {
		BMessage whole;
		ASSERT_EQ(unflatten(whole, bytes), B_OK) << name;
		for (size_t length = 0; length < bytes.size(); length++) {
			std::vector<uint8> cut(bytes.begin(), bytes.begin() + length);
			expect_refused(cut, B_BAD_VALUE, name + " cut to " + std::to_string(length));
		}
	}
}

TEST(MessageDamageTest, NullAndTinyBuffers)
{
	BMessage message;
	message.AddInt32("x", 1);
	EXPECT_EQ(message.Unflatten(nullptr, 100), B_BAD_VALUE);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.Unflatten("HMF1", -1), B_BAD_VALUE);
	expect_refused(from_hex("00 00 00 00 00 00 00 00"), B_NOT_A_MESSAGE, "zeros");
	expect_refused(from_hex("31 42 4f 46 5b"), B_BAD_VALUE, "R5 magic and one byte");
}

TEST(MessageDamageTest, HostileCountsNeedNoHugeMemory)
{
	// Claims 10 million fields in a 68-byte buffer: refused before anything is reserved.
	std::vector<uint8> bytes = worked_example();
	bytes.resize(68);
	put32(bytes, 36, 0);
	put32(bytes, 40, 10000000);
	expect_refused(bytes, B_BAD_VALUE, "ten million fields");

	// Beyond a handful of fields duplicates are found by sorting; that path must see them too.
	BMessage many;
	for (int i = 1000; i < 4000; i++)
		many.AddInt8(numbered("f", i).c_str(), 1);
	std::vector<uint8> flat = flatten(many);
	BMessage read;
	ASSERT_EQ(unflatten(read, flat), B_OK);
	EXPECT_EQ(read.CountNames(B_ANY_TYPE), 3000);
	std::string last = "f3999";
	auto at = std::search(flat.begin(), flat.end(), last.begin(), last.end());
	ASSERT_NE(at, flat.end());
	at[4] = '8';
	expect_refused(flat, B_BAD_VALUE, "f3998 twice among 3000 fields");
}

}	// namespace
