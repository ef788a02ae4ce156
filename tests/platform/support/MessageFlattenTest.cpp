// The flattened forms: the native layout byte for byte, and reading BeOS R5 messages.
#include <Message.h>

#include "MessagePrivate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "MessageTestUtils.h"

namespace {

// A 68-byte header, two 24-byte field headers at 68 and 92, then 15 data bytes from 116. The
// header has the data size at 36, the field count at 40, the bucket count at 44 and five buckets
// from 48. The block of "name" is 5 name bytes, a 4-byte length and 3 item bytes, 12 in all, so
// the block of "b" starts at data offset 0x0c.
const char* kWorkedExample =
	"48 4d 46 31 64 63 62 61 01 00 00 00 ff ff ff ff"
	"ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff"
	"ff ff ff ff 0f 00 00 00 02 00 00 00 05 00 00 00"
	"ff ff ff ff 01 00 00 00 00 00 00 00 ff ff ff ff"
	"ff ff ff ff 01 00 05 00 52 54 53 43 01 00 00 00"
	"07 00 00 00 00 00 00 00 ff ff ff ff 03 00 02 00"
	"4c 4f 4f 42 01 00 00 00 01 00 00 00 0c 00 00 00"
	"ff ff ff ff 6e 61 6d 65 00 03 00 00 00 68 69 00"
	"62 00 01";

// The size word at offset 8 is 0x34, all 52 bytes with the terminator. The string record has 8
// data bytes: a 4-byte length, "hi" with its NUL, and one byte of padding.
const char* kR5Example =
	"31 42 4f 46 62 62 63 98 34 00 00 00 64 63 62 61"
	"01 09 52 54 53 43 08 00 00 00 04 6e 61 6d 65 03"
	"00 00 00 68 69 00 00 0d 4c 4f 4f 42 01 00 00 00"
	"01 62 01 00";

// The same two records with one-byte data sizes. Each saves three bytes, so the total drops from
// 52 to 46, or 0x2e.
const char* kR5MiniExample =
	"31 42 4f 46 62 62 63 92 2e 00 00 00 64 63 62 61"
	"01 0b 52 54 53 43 08 04 6e 61 6d 65 03 00 00 00"
	"68 69 00 00 0f 4c 4f 4f 42 01 01 62 01 00";

BMessage worked_example()
{
	BMessage message('abcd');
	message.AddString("name", "hi");
	message.AddBool("b", true);
	return message;
}

TEST(MessageFlattenTest, WorkedExampleByteForByte)
{
	EXPECT_EQ(flatten(worked_example()), from_hex(kWorkedExample));
	// 68 for the header, 2 * 24 for the fields and 15 for the data.
	EXPECT_EQ(worked_example().FlattenedSize(), 131);
}

TEST(MessageFlattenTest, EmptyMessageIsTheHeaderAlone)
{
	EXPECT_EQ(flatten(BMessage()), from_hex(
		"48 4d 46 31 00 00 00 00 01 00 00 00 ff ff ff ff ff ff ff ff ff ff ff ff"
		"ff ff ff ff ff ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00 05 00 00 00"
		"ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff"));
}

TEST(MessageFlattenTest, NameHashes)
{
	// The bucket is the hash modulo 5. For "b", 0x62 ^ (0x62 << 12) is 0x62062, or 401506, which
	// leaves 1.
	struct Case { const char* name; uint32 hash; uint32 bucket; };
	for (const Case& c : { Case{ "name", 0x8AB626E5, 2 }, Case{ "b", 0x00062062, 1 },
			Case{ "class", 0xBA0789FF, 0 }, Case{ "add_on", 0x3388D1F2, 3 } }) {
		uint32 hash = BPrivate::hash_name(c.name, strlen(c.name));
		EXPECT_EQ(hash, c.hash) << c.name;
		EXPECT_EQ(hash % 5, c.bucket) << c.name;
	}
	// Bytes above 0x7f count as negative, as on x86 writers.
	EXPECT_NE(BPrivate::hash_name("\xe9", 1, true), BPrivate::hash_name("\xe9", 1, false));
	// With the third argument true, 0xe9 is sign-extended to 0xFFFFFFE9 before it is shifted and
	// mixed.
	EXPECT_EQ(BPrivate::hash_name("\xe9", 1, true), 0xFFFFFFE9u ^ (0xFFFFFFE9u << 12));
}

TEST(MessageFlattenTest, FlattenChecksItsBuffer)
{
	BMessage message = worked_example();
	// The 'z' filling shows whether a refused call wrote anything: all 131 must still be there
	// after the four failures.
	std::vector<char> buffer(131, 'z');
	EXPECT_EQ(message.Flatten(buffer.data(), 130), B_BUFFER_OVERFLOW);
	EXPECT_EQ(message.Flatten(buffer.data(), 0), B_BUFFER_OVERFLOW);
	EXPECT_EQ(message.Flatten(nullptr, 131), B_BAD_VALUE);
	EXPECT_EQ(message.Flatten(buffer.data(), -1), B_BAD_VALUE);
	EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'z'), 131);
	EXPECT_EQ(message.Flatten(buffer.data(), 131), B_OK);
}

TEST(MessageFlattenTest, WorkedExampleReads)
{
	BMessage message;
	ASSERT_EQ(unflatten(message, from_hex(kWorkedExample)), B_OK);
	EXPECT_EQ(message.what, (uint32)'abcd');
	EXPECT_STREQ(message.FindString("name"), "hi");
	EXPECT_TRUE(message.FindBool("b"));
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
}

// Finds a field the way a native reader does: through the bucket of its name and the chain.
int32 find_by_chain(const std::vector<uint8>& bytes, const char* name)
{
	const char* p = reinterpret_cast<const char*>(bytes.data());
	// Offsets are those of the native header. The data starts behind all field headers, so its
	// position depends on the field count.
	uint32 fieldCount = BPrivate::read32(p + 40);
	uint32 bucket = BPrivate::hash_name(name, strlen(name)) % BPrivate::read32(p + 44);
	int32 index = (int32)BPrivate::read32(p + 48 + 4 * bucket);
	const char* data = p + 68 + 24 * fieldCount;
	// The step limit ends the walk even if a faulty chain loops; a negative index is its regular
	// end.
	for (uint32 steps = 0; index >= 0 && steps <= fieldCount; steps++) {
		const char* field = p + 68 + 24 * index;
		// The word at 16 in a field header is the data offset of its block, and a block begins
		// with the NUL-terminated name.
		if (strcmp(data + BPrivate::read32(field + 16), name) == 0)
			return index;
		index = (int32)BPrivate::read32(field + 20);
	}
	return -1;
}

TEST(MessageFlattenTest, HashChainsAndLayoutAfterRemovals)
{
	BMessage message;
	for (int i = 0; i < 30; i++)
		message.AddInt32(numbered("field", i).c_str(), i);
	// Taking out field0, field3 and so on leaves 20 of the 30 fields. Later fields change their
	// index, so both the buckets and the next links have to follow.
	for (int i = 0; i < 30; i += 3)
		message.RemoveName(numbered("field", i).c_str());
	message.AddString("field3", "again");	// appends to an existing field
	std::vector<uint8> bytes = flatten(message);
	char* name;
	type_code type;
	const char* p = reinterpret_cast<const char*>(bytes.data());
	uint32 offset = 0;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
		// Each name must be reachable through its bucket, and at the same index that GetInfo()
		// reports.
		EXPECT_EQ(find_by_chain(bytes, name), i) << name;
		// Blocks follow each other in field order with no gaps.
		const char* field = p + 68 + 24 * i;
		EXPECT_EQ(BPrivate::read32(field + 16), offset);
		// A block is as long as its name with NUL, at 2 in the field header, plus its item data,
		// at 12.
		offset += BPrivate::read16(field + 2) + BPrivate::read32(field + 12);
	}
	// After the last field the running sum must equal the data size in the message header.
	EXPECT_EQ(BPrivate::read32(p + 36), offset);
	EXPECT_EQ(find_by_chain(bytes, "field0"), -1);
}

// Writes R5 messages the way the format describes, in either byte order.
class R5Writer {
public:
	// The two zero words hold the places of the checksum, at 4, and the total size, at 8; Finish()
	// fills them in. Optional header blocks have to be added with Word() before the first Field().
	R5Writer(bool bigEndian, uint32 what, uint8 flags = 0x01)
		: fSwap(bigEndian)
	{
		Word('FOB1');
		Word(0);
		Word(0);
		Word(what);
		fBytes.push_back(flags);
	}

	void Word(uint32 value)
	{
		// Values are in host order, taken to be little-endian, so only big-endian output is
		// turned.
		if (fSwap)
			value = __builtin_bswap32(value);
		uint8 bytes[4];
		memcpy(bytes, &value, 4);
		fBytes.insert(fBytes.end(), bytes, bytes + 4);
	}

	// Items are given in host order; 'width' is the width of the numbers they are made of.
	void Field(const char* name, type_code type, bool fixed, bool mini,
		const std::vector<std::vector<uint8>>& items, size_t width = 0)
	{
		std::vector<uint8> data;
		// The item is copied because turning it in place would otherwise change the caller's data.
		for (std::vector<uint8> item : items) {
			if (fSwap && width > 1) {
				// Each number is reversed on its own: a 16-byte rect with width 4 becomes four
				// turned floats, still in their order.
				for (size_t i = 0; i + width <= item.size(); i += width)
					std::reverse(item.begin() + i, item.begin() + i + width);
			}
			if (!fixed) {
				// The length word counts the item alone, without itself or the padding.
				uint32 size = item.size();
				if (fSwap)
					size = __builtin_bswap32(size);
				data.insert(data.end(), (uint8*)&size, (uint8*)&size + 4);
			}
			data.insert(data.end(), item.begin(), item.end());
			// Pads to a multiple of 8, counted from the start of the record's data. The 8 bytes of
			// "seven c" and their length word make 12 and grow to 16; an empty string then takes
			// it from 16 to 21, padded to 24.
			if (!fixed)
				data.resize((data.size() + 7) / 8 * 8);
		}
		// 0x02 marks one-byte sizes, 0x04 fixed-size items and 0x08 a single item. A single string
		// is thus 0x09, and a single bool with one-byte sizes 0x0f.
		uint8 flags = 0x01 | (mini ? 0x02 : 0) | (fixed ? 0x04 : 0)
			| (items.size() == 1 ? 0x08 : 0);
		fBytes.push_back(flags);
		Word(type);
		// With one item the flag 0x08 already tells the count, so none is written.
		if (items.size() != 1) {
			if (mini)
				fBytes.push_back((uint8)items.size());
			else
				Word(items.size());
		}
		// A one-byte size limits the data of a mini record to 255 bytes.
		if (mini)
			fBytes.push_back((uint8)data.size());
		else
			Word(data.size());
		// The name length leaves out the NUL and no NUL is written, unlike in the native layout.
		fBytes.push_back((uint8)strlen(name));
		fBytes.insert(fBytes.end(), name, name + strlen(name));
		fBytes.insert(fBytes.end(), data.begin(), data.end());
	}

	std::vector<uint8> Finish()
	{
		// The terminator and the patched words go into a copy, so fBytes keeps its unfinished
		// form. A zero byte where the next record's flags would be ends the list.
		std::vector<uint8> bytes = fBytes;
		bytes.push_back(0);
		uint32 size = bytes.size();
		if (fSwap)
			size = __builtin_bswap32(size);
		// The size must be in place before the checksum is taken, because the sum includes it.
		memcpy(&bytes[8], &size, 4);
		// The checksum reads the header from offset 8 as big-endian words.
		uint32 sum = 0;
		for (int i = 8; i + 4 <= 17; i += 4)
			sum += (uint32)bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3];
		// The loop covers the words at 8 and 12; the flags byte at 16 is added alone. For the
		// plain example 0x34000000 + 0x64636261 + 1 gives 0x98636262, stored as 62 62 63 98.
		sum += bytes[16];
		if (fSwap)
			sum = __builtin_bswap32(sum);
		memcpy(&bytes[4], &sum, 4);
		return bytes;
	}

private:
	bool fSwap;
	std::vector<uint8> fBytes;
};

template<typename T>
std::vector<uint8> bytes_of(const T& value)
{
	// The bytes come out in host order, as Field() expects them.
	const uint8* p = reinterpret_cast<const uint8*>(&value);
	return std::vector<uint8>(p, p + sizeof(T));
}

std::vector<uint8> string_item(const char* text)
{
	// The terminating NUL is part of the item.
	return std::vector<uint8>(text, text + strlen(text) + 1);
}

TEST(MessageFlattenTest, R5WorkedExamplesRead)
{
	// The writer agrees with both worked examples, checksum included.
	R5Writer plain(false, 'abcd');
	plain.Field("name", B_STRING_TYPE, false, false, { string_item("hi") });
	plain.Field("b", B_BOOL_TYPE, true, false, { { 1 } });
	EXPECT_EQ(plain.Finish(), from_hex(kR5Example));
	R5Writer mini(false, 'abcd');
	mini.Field("name", B_STRING_TYPE, false, true, { string_item("hi") });
	mini.Field("b", B_BOOL_TYPE, true, true, { { 1 } });
	EXPECT_EQ(mini.Finish(), from_hex(kR5MiniExample));

	for (const char* hex : { kR5Example, kR5MiniExample }) {
		BMessage message;
		ASSERT_EQ(unflatten(message, from_hex(hex)), B_OK) << hex;
		EXPECT_EQ(message.what, (uint32)'abcd');
		EXPECT_STREQ(message.FindString("name"), "hi");
		EXPECT_TRUE(message.FindBool("b"));
		// Rewritten natively it is the native worked example.
		EXPECT_EQ(flatten(message), from_hex(kWorkedExample));
	}
}

TEST(MessageFlattenTest, R5OfEitherByteOrderWithEveryKindOfItem)
{
	BMessage child('chld');
	child.AddInt16("x", 5);
	std::vector<uint8> childBytes = flatten(child);
	float rect[4] = { 1.5f, 2, 224, 64 };
	float point[2] = { -3, 4.25f };
	for (bool bigEndian : { false, true }) {
		for (bool mini : { false, true }) {
			SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (mini ? " mini" : ""));
			R5Writer writer(bigEndian, 'R5ms');
			// The last argument is the width of one number, not of the item: the rect and the
			// point pass 4 because they consist of floats.
			writer.Field("int16", B_INT16_TYPE, true, mini,
				{ bytes_of(int16(-2)), bytes_of(int16(0x1234)) }, 2);
			writer.Field("int32", B_INT32_TYPE, true, mini, { bytes_of(int32(0x12345678)) }, 4);
			writer.Field("int64", B_INT64_TYPE, true, mini,
				{ bytes_of(int64(0x0102030405060708)) }, 8);
			writer.Field("float", B_FLOAT_TYPE, true, mini, { bytes_of(0.75f) }, 4);
			writer.Field("double", B_DOUBLE_TYPE, true, mini, { bytes_of(-1e10) }, 8);
			writer.Field("rect", B_RECT_TYPE, true, mini, { bytes_of(rect) }, 4);
			writer.Field("point", B_POINT_TYPE, true, mini, { bytes_of(point) }, 4);
			// Any nonzero byte reads as true, so the 7 is expected to be true below.
			writer.Field("bool", B_BOOL_TYPE, true, mini, { { 1 }, { 0 }, { 7 } });
			// With their NULs these take 8, 1 and 16 bytes, so each needs a different amount of
			// padding.
			writer.Field("strings", B_STRING_TYPE, false, mini,
				{ string_item("seven c"), string_item(""), string_item("exactly eight b") });
			writer.Field("raw", B_RAW_TYPE, false, mini, { { 1, 2, 3, 4, 5 } });
			// The child stays in the native format even inside a big-endian message. No width is
			// given, so its bytes are not turned.
			writer.Field("child", B_MESSAGE_TYPE, false, false, { childBytes });
			std::vector<uint8> bytes = writer.Finish();

			BMessage message;
			ASSERT_EQ(unflatten(message, bytes), B_OK);
			EXPECT_EQ(message.what, (uint32)'R5ms');
			EXPECT_EQ(message.FindInt16("int16", 0), -2);
			EXPECT_EQ(message.FindInt16("int16", 1), 0x1234);
			EXPECT_EQ(message.FindInt32("int32"), 0x12345678);
			EXPECT_EQ(message.FindInt64("int64"), 0x0102030405060708);
			EXPECT_EQ(message.FindFloat("float"), 0.75f);
			EXPECT_EQ(message.FindDouble("double"), -1e10);
			EXPECT_EQ(message.FindRect("rect"), BRect(1.5f, 2, 224, 64));
			EXPECT_EQ(message.FindPoint("point"), BPoint(-3, 4.25f));
			EXPECT_TRUE(message.FindBool("bool", 0));
			EXPECT_FALSE(message.FindBool("bool", 1));
			EXPECT_TRUE(message.FindBool("bool", 2));
			EXPECT_STREQ(message.FindString("strings", 0), "seven c");
			EXPECT_STREQ(message.FindString("strings", 1), "");
			EXPECT_STREQ(message.FindString("strings", 2), "exactly eight b");
			const void* data;
			ssize_t size;
			ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
			EXPECT_EQ(size, 5);
			BMessage gotChild;
			ASSERT_EQ(message.FindMessage("child", &gotChild), B_OK);
			EXPECT_EQ(gotChild.FindInt16("x"), 5);

			// What was read from R5 form must survive a native round trip unchanged.
			BMessage again;
			ASSERT_EQ(unflatten(again, flatten(message)), B_OK);
			EXPECT_EQ(flatten(again), flatten(message));
		}
	}
}

TEST(MessageFlattenTest, R5HeaderBlocksAreSkipped)
{
	// Target (4 bytes) and reply block (12 + 4 bytes) sit between the flags and the fields.
	for (uint8 flags : { 0x03, 0x05, 0x07, 0x0f }) {
		R5Writer writer(false, 'hdrs', flags);
		// The blocks follow in flag order: first one word for 0x02, then four for 0x04. The 0x08
		// in 0x0f adds no block.
		if (flags & 0x02)
			writer.Word(12);
		if (flags & 0x04) {
			writer.Word(1);
			writer.Word(2);
			writer.Word(3);
			writer.Word(0x00010001);
		}
		writer.Field("b", B_BOOL_TYPE, true, true, { { 1 } });
		BMessage message;
		ASSERT_EQ(unflatten(message, writer.Finish()), B_OK) << (int)flags;
		EXPECT_TRUE(message.FindBool("b"));
	}
}

TEST(MessageFlattenTest, TrailingBytesAfterAMessageAreIgnored)
{
	for (const char* hex : { kWorkedExample, kR5Example }) {
		std::vector<uint8> bytes = from_hex(hex);
		// The buffer is now longer than the message, so the end must be found from the sizes in
		// the header.
		bytes.insert(bytes.end(), { 0xde, 0xad, 0xbe, 0xef });
		BMessage message;
		ASSERT_EQ(unflatten(message, bytes), B_OK);
		EXPECT_STREQ(message.FindString("name"), "hi");
	}
}

// A field as another writer may have stored it: any bytes under any type.
struct RawField {
	const char* name;
	type_code type;
	bool fixed;
	// An item may be empty, and its size need not suit the type.
	std::vector<std::vector<uint8>> items;
};

// The native layout written out field by field, chains in ascending field order.
std::vector<uint8> native_message(uint32 what, const std::vector<RawField>& fields)
{
	std::vector<uint8> headers, data;
	int32 buckets[5] = { -1, -1, -1, -1, -1 };
	std::vector<int32> next(fields.size(), -1);
	// Going backwards and putting each field at the head of its bucket gives ascending chains. If
	// fields 0 and 3 share a bucket, 3 enters first with next -1, then 0 takes the head and points
	// to 3.
	for (size_t i = fields.size(); i-- > 0;) {
		// The 5 must agree with the size of buckets and with the bucket count written into the
		// header below.
		uint32 bucket = BPrivate::hash_name(fields[i].name, strlen(fields[i].name)) % 5;
		next[i] = buckets[bucket];
		buckets[bucket] = (int32)i;
	}
	// Copies the low bytes of value in host order, so it yields the right 2-byte fields only on a
	// little-endian host.
	auto put = [](std::vector<uint8>& to, uint32 value, size_t width) {
		to.insert(to.end(), (uint8*)&value, (uint8*)&value + width);
	};
	for (size_t i = 0; i < fields.size(); i++) {
		const RawField& field = fields[i];
		std::vector<uint8> items;
		for (const std::vector<uint8>& item : field.items) {
			// Variable items carry a length word but, unlike in R5 records, no padding.
			if (!field.fixed)
				put(items, item.size(), 4);
			items.insert(items.end(), item.begin(), item.end());
		}
		size_t nameLength = strlen(field.name) + 1;
		put(headers, field.fixed ? 3 : 1, 2);
		put(headers, nameLength, 2);
		put(headers, field.type, 4);
		put(headers, field.items.size(), 4);
		// This size covers the items and their length words; the name is counted separately by
		// nameLength.
		put(headers, items.size(), 4);
		// The offset is the data size so far, so it has to be written before this field's own
		// block is appended.
		put(headers, data.size(), 4);
		put(headers, next[i], 4);
		data.insert(data.end(), field.name, field.name + nameLength);
		data.insert(data.end(), items.begin(), items.end());
	}
	std::vector<uint8> bytes;
	put(bytes, '1FMH', 4);
	put(bytes, what, 4);
	put(bytes, 1, 4);
	for (int i = 0; i < 6; i++)
		put(bytes, (uint32)-1, 4);
	put(bytes, data.size(), 4);
	put(bytes, fields.size(), 4);
	put(bytes, 5, 4);
	for (int32 bucket : buckets)
		put(bytes, bucket, 4);
	bytes.insert(bytes.end(), headers.begin(), headers.end());
	bytes.insert(bytes.end(), data.begin(), data.end());
	return bytes;
}

// Set files of other writers: one odd value must not cost the others.
TEST(MessageFlattenTest, OddItemsOfOtherWritersRead)
{
	using Find = std::function<status_t(const BMessage&)>;
	struct Case {
		RawField field;
		Find find;
		status_t expected;
	};
	// 64 characters without a NUL, so it must not be handed out as a C string.
	std::vector<uint8> color(64, 'c');
	float corners[3] = { 1, 2, 3 };
	// Three floats make 12 bytes, while a BRect needs 16.
	std::vector<uint8> frame((uint8*)corners, (uint8*)corners + 12);
	const Case cases[] = {
		{ { "armytime", B_BOOL_TYPE, true, { { 0, 1 } } },
			[](const BMessage& m) { bool v; return m.FindBool("armytime", &v); }, B_BAD_DATA },
		{ { "nothing", B_BOOL_TYPE, true, { {} } },
			[](const BMessage& m) { bool v; return m.FindBool("nothing", &v); }, B_BAD_DATA },
		{ { "Morphodrome", B_RECT_TYPE, true, { frame } },
			[](const BMessage& m) { BRect v; return m.FindRect("Morphodrome", &v); },
			B_BAD_DATA },
		{ { "numColor", B_STRING_TYPE, false, { color } },
			[](const BMessage& m) { const char* v; return m.FindString("numColor", &v); },
			B_BAD_DATA },
		{ { "blank", B_STRING_TYPE, false, { {} } },
			[](const BMessage& m) -> status_t {
				// The value form has no status, so its null result is translated into the one the
				// table compares.
				return m.FindString("blank") ? B_OK : B_BAD_DATA;
			},
			B_BAD_DATA },
		{ { "short", B_INT32_TYPE, true, { { 7, 0 } } },
			[](const BMessage& m) { int32 v; return m.FindInt32("short", &v); }, B_BAD_DATA },
		{ { "strings", B_STRING_TYPE, false, { { 'a', 0 }, {}, { 'b', 0 } } },
			[](const BMessage& m) -> status_t {
				// The empty item is refused, its neighbours are not.
				const char* v;
				const char* first = m.FindString("strings", 0);
				const char* last = m.FindString("strings", 2);
				if (first == nullptr || last == nullptr || strcmp(first, "a") != 0
					|| strcmp(last, "b") != 0)
					return B_ERROR;
				return m.FindString("strings", 1, &v);
			}, B_BAD_DATA },
		{ { "kept", B_BOOL_TYPE, true, { { 1 } } },
			[](const BMessage& m) -> status_t { return m.FindBool("kept") ? B_OK : B_ERROR; },
			B_OK },
	};
	std::vector<RawField> fields;
	for (const Case& c : cases)
		fields.push_back(c.field);
	std::vector<uint8> bytes = native_message('sett', fields);

	BMessage message;
	ASSERT_EQ(unflatten(message, bytes), B_OK);
	EXPECT_EQ(message.what, (uint32)'sett');
	// The odd items must be kept byte for byte, and Flatten() must build the same chains as
	// native_message().
	EXPECT_EQ(flatten(message), bytes);
	for (const Case& c : cases) {
		const RawField& field = c.field;
		for (size_t i = 0; i < field.items.size(); i++) {
			const void* data;
			ssize_t size;
			// FindData() still hands out the stored bytes of an item that the typed finders
			// refuse.
			ASSERT_EQ(message.FindData(field.name, field.type, i, &data, &size), B_OK)
				<< field.name;
			EXPECT_EQ(std::vector<uint8>((const uint8*)data, (const uint8*)data + size),
				field.items[i]) << field.name << " item " << i;
		}
		EXPECT_EQ(c.find(message), c.expected) << field.name;
	}
	// Copies and the value forms are as safe.
	BMessage copy(message);
	EXPECT_EQ(flatten(copy), bytes);
	// The forms without a status fall back to false, an empty BRect or nullptr.
	EXPECT_FALSE(copy.FindBool("nothing"));
	EXPECT_EQ(copy.FindRect("Morphodrome"), BRect());
	EXPECT_EQ(copy.FindString("numColor"), nullptr);
}

TEST(MessageFlattenTest, ZeroByteFixedItemsStandOnlyAlone)
{
	// A huge count of empty items would be free to claim and costly to walk.
	for (uint32 count : { 2u, 1000u, 0xffffffffu }) {
		std::vector<uint8> bytes = native_message('zero', { { "z", B_RAW_TYPE, true, { {} } } });
		// Overwrites the item count of field 0, at 8 in its header, while its data size stays
		// zero. With a count of 1 such a field reads, as "nothing" does above.
		memcpy(&bytes[68 + 8], &count, 4);
		BMessage message;
		// Old content shows that a refused Unflatten() also empties the message.
		message.AddInt32("old", 1);
		EXPECT_EQ(unflatten(message, bytes), B_BAD_VALUE) << count;
		EXPECT_TRUE(message.IsEmpty());
	}
}

// Byte order is turned only where the item is made of its type's numbers.
TEST(MessageFlattenTest, R5OddItemsReadWhereTheyNeedNoTurning)
{
	float corners[3] = { 1, 2, 3 };
	std::vector<uint8> frame((uint8*)corners, (uint8*)corners + 12);
	std::vector<uint8> open = { 'R', 'e', 'd' };
	for (bool bigEndian : { false, true }) {
		SCOPED_TRACE(bigEndian ? "big" : "little");
		R5Writer loose(bigEndian, 'odd ');
		// Bools and strings have no multi-byte numbers, so both byte orders must accept them at
		// any size.
		loose.Field("flag", B_BOOL_TYPE, true, false, { { 0, 1 } });
		loose.Field("color", B_STRING_TYPE, false, false, { open });
		BMessage message;
		ASSERT_EQ(unflatten(message, loose.Finish()), B_OK);
		const void* data;
		ssize_t size;
		ASSERT_EQ(message.FindData("flag", B_BOOL_TYPE, &data, &size), B_OK);
		EXPECT_EQ(size, 2);
		bool flag;
		EXPECT_EQ(message.FindBool("flag", &flag), B_BAD_DATA);
		ASSERT_EQ(message.FindData("color", B_STRING_TYPE, &data, &size), B_OK);
		EXPECT_EQ(std::vector<uint8>((const uint8*)data, (const uint8*)data + size), open);
		EXPECT_EQ(message.FindString("color"), nullptr);

		// 12 bytes suit none of these types: a rect has 16, an int32 4 and a point 8.
		for (type_code type : { B_RECT_TYPE, B_INT32_TYPE, B_POINT_TYPE }) {
			R5Writer odd(bigEndian, 'odd ');
			odd.Field("frame", type, true, false, { frame }, 4);
			BMessage read;
			status_t status = unflatten(read, odd.Finish());
			// Big-endian items would have to be turned, which their size does not allow, so the
			// whole message is refused. Little-endian ones are kept as they are.
			if (bigEndian) {
				EXPECT_EQ(status, B_BAD_VALUE) << "12 bytes cannot be turned";
				EXPECT_TRUE(read.IsEmpty());
				continue;
			}
			ASSERT_EQ(status, B_OK);
			ASSERT_EQ(read.FindData("frame", type, &data, &size), B_OK);
			EXPECT_EQ(std::vector<uint8>((const uint8*)data, (const uint8*)data + size), frame);
			BRect rect;
			// The type is judged before the size: only the real rect field gets as far as
			// B_BAD_DATA.
			EXPECT_EQ(read.FindRect("frame", &rect), type == B_RECT_TYPE ? B_BAD_DATA
				: B_BAD_TYPE);
		}
	}
}

}	// namespace
