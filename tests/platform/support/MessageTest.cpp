// Building messages: adding, finding, replacing and removing items.
#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MessageTestUtils.h"

namespace {

// One message holding every kind of item the typed calls make, some fields with several items.
BMessage every_type()
{
	BMessage message('EVRY');
	message.AddString("string", "first");
	message.AddString("string", "");
	message.AddString("string", std::string(300, 'x').c_str());
	message.AddInt8("int8", -128);
	message.AddInt16("int16", -32000);
	message.AddInt32("int32", INT32_MIN);
	message.AddInt32("int32", 7);
	message.AddInt64("int64", INT64_MAX);
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddFloat("float", -0.5f);
	message.AddDouble("double", 1e300);
	message.AddPoint("point", BPoint(-1.5f, 2));
	message.AddRect("rect", BRect(0, 0, 224, 64));
	// The address serves as a value to compare and is not followed. The returned object may live
	// elsewhere, so the tests read the stored value back instead of taking the address of their
	// own message.
	message.AddPointer("pointer", &message);
	BMessage child('chld');
	child.AddString("inside", "yes");
	message.AddMessage("message", &child);
	const uint8 raw[] = { 0, 1, 2, 0xff };
	// The last argument, false, makes the field variable, so that the second item may have one
	// byte where the first has four.
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	message.AddData("raw", B_RAW_TYPE, raw, 1, false);
	return message;
}

// Checks what every_type() put in, item by item, so the two must change together. The caller
// passes the expected pointer value, as it can't be known here.
void expect_every_type(const BMessage& message, const void* pointer)
{
	EXPECT_EQ(message.what, (uint32)'EVRY');
	EXPECT_STREQ(message.FindString("string", 0), "first");
	EXPECT_STREQ(message.FindString("string", 1), "");
	EXPECT_EQ(std::string(message.FindString("string", 2)), std::string(300, 'x'));
	EXPECT_EQ(message.FindInt8("int8"), -128);
	EXPECT_EQ(message.FindInt16("int16"), -32000);
	EXPECT_EQ(message.FindInt32("int32", 0), INT32_MIN);
	EXPECT_EQ(message.FindInt32("int32", 1), 7);
	EXPECT_EQ(message.FindInt64("int64"), INT64_MAX);
	EXPECT_TRUE(message.FindBool("bool", 0));
	EXPECT_FALSE(message.FindBool("bool", 1));
	EXPECT_EQ(message.FindFloat("float"), -0.5f);
	EXPECT_EQ(message.FindDouble("double"), 1e300);
	EXPECT_EQ(message.FindPoint("point"), BPoint(-1.5f, 2));
	EXPECT_EQ(message.FindRect("rect"), BRect(0, 0, 224, 64));
	void* found = nullptr;
	EXPECT_EQ(message.FindPointer("pointer", &found), B_OK);
	EXPECT_EQ(found, pointer);
	BMessage child;
	ASSERT_EQ(message.FindMessage("message", &child), B_OK);
	EXPECT_EQ(child.what, (uint32)'chld');
	EXPECT_STREQ(child.FindString("inside"), "yes");
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, 0, &data, &size), B_OK);
	// The size is asserted first, so that memcmp below can't read past a shorter item.
	ASSERT_EQ(size, 4);
	EXPECT_EQ(memcmp(data, "\0\1\2\xff", 4), 0);
	ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 1);
	// Names are counted, not items: "string" has three items and "int32", "bool" and "raw" have
	// two each, yet each adds one to the 13.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 13);
}

TEST(MessageTest, EveryTypeSurvivesFlatteningCopyAndAssignment)
{
	BMessage original = every_type();
	const void* pointer;
	ASSERT_EQ(original.FindData("pointer", B_POINTER_TYPE, &pointer, nullptr), B_OK);
	void* stored;
	// FindData gives the address of the item's bytes, not the pointer stored in them. Copying the
	// bytes out makes no assumption about their alignment.
	memcpy(&stored, pointer, sizeof(stored));
	expect_every_type(original, stored);

	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(original)), B_OK);
	expect_every_type(read, stored);
	// Equal bytes also show that the order of the fields survived, which the lookups by name can't
	// tell.
	EXPECT_EQ(flatten(read), flatten(original));

	BMessage copy(original);
	expect_every_type(copy, stored);
	BMessage assigned('xxxx');
	// Assignment must drop this field and the old 'what'. If the item stayed, "int32" would start
	// with 1 instead of INT32_MIN.
	assigned.AddInt32("int32", 1);
	assigned = original;
	expect_every_type(assigned, stored);
}

TEST(MessageTest, CopiesAreIndependent)
{
	BMessage original('orig');
	original.AddString("name", "one");
	BMessage copy(original);
	// The size of a string item includes its NUL: three characters and one more make 4.
	copy.ReplaceData("name", B_STRING_TYPE, 0, "two", 4);
	copy.AddInt32("extra", 1);
	EXPECT_STREQ(original.FindString("name"), "one");
	EXPECT_EQ(original.CountNames(B_ANY_TYPE), 1);
	EXPECT_STREQ(copy.FindString("name"), "two");
	// Assigning a message to itself must not clear the fields it is about to copy.
	original = original;
	EXPECT_STREQ(original.FindString("name"), "one");
}

// A refused add must leave the message as it was. Four names are left at the end: "fixed", "raw",
// the 255-character one and the empty one, which is a valid name.
TEST(MessageTest, AddDataEnforcesFieldRules)
{
	BMessage message;
	int32 value = 5;
	int64 wide = 5;
	ASSERT_EQ(message.AddData("fixed", B_INT32_TYPE, &value, sizeof(value)), B_OK);
	std::string longest(B_FIELD_NAME_LENGTH, 'n');
	std::string tooLong(B_FIELD_NAME_LENGTH + 1, 'n');
	const uint8 raw[8] = {};
	ASSERT_EQ(message.AddData("raw", B_RAW_TYPE, raw, 2), B_OK);
	struct Case { const char* what; status_t result; status_t expected; };
	// The adds run while this array is being initialized, in the order written, so all of them are
	// done before the first result is checked.
	const Case cases[] = {
		{ "other type on an existing name",
			message.AddData("fixed", B_INT64_TYPE, &wide, sizeof(wide)), B_BAD_TYPE },
		{ "other size in a fixed field",
			message.AddData("raw", B_RAW_TYPE, raw, 3), B_BAD_VALUE },
		{ "zero bytes", message.AddData("z", B_RAW_TYPE, raw, 0), B_BAD_VALUE },
		{ "negative bytes", message.AddData("z", B_RAW_TYPE, raw, -1), B_BAD_VALUE },
		{ "no data", message.AddData("z", B_RAW_TYPE, nullptr, 4), B_BAD_VALUE },
		{ "no name", message.AddData(nullptr, B_RAW_TYPE, raw, 4), B_BAD_VALUE },
		{ "name of 256 characters", message.AddInt8(tooLong.c_str(), 1), B_BAD_VALUE },
		{ "name of 255 characters", message.AddInt8(longest.c_str(), 1), B_OK },
		{ "empty name", message.AddInt8("", 1), B_OK },
		{ "null string", message.AddString("s", nullptr), B_BAD_VALUE },
		{ "null message", message.AddMessage("m", nullptr), B_BAD_VALUE },
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.result, c.expected) << c.what;
	// Failed adds left nothing behind.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 4);
	// The refused int64 must not have been counted as a second item of "fixed".
	int32 count;
	ASSERT_EQ(message.GetInfo("fixed", nullptr, &count), B_OK);
	EXPECT_EQ(count, 1);
}

// Items of any size go under any type code; the typed finders refuse what is not their type.
TEST(MessageTest, AnyBytesGoUnderAnyType)
{
	BMessage message;
	const uint8 pair[2] = { 0, 1 };
	const int32 number = 0x01020304;
	// A rect is four floats, 16 bytes, so these 12 are too few for FindRect.
	const float frame[3] = { 1, 2, 3 };
	const char unterminated[3] = { 'a', 'b', 'c' };
	const char junkAfterNul[6] = { 'B', 'l', 'u', 'e', '\0', 'x' };
	// One item whose bytes don't fit its type code. 'find' calls the typed finder for that name,
	// which must refuse the item, while FindData must still hand out the bytes unchanged.
	struct Case {
		const char* name;
		type_code type;
		const void* data;
		ssize_t size;
		bool fixed;
		std::function<status_t(const BMessage&)> find;
	};
	const Case cases[] = {
		{ "bool2", B_BOOL_TYPE, pair, 2, true,
			[](const BMessage& m) { bool v; return m.FindBool("bool2", &v); } },
		{ "bool4", B_BOOL_TYPE, &number, 4, true,
			[](const BMessage& m) { bool v; return m.FindBool("bool4", &v); } },
		{ "int32of2", B_INT32_TYPE, pair, 2, true,
			[](const BMessage& m) { int32 v; return m.FindInt32("int32of2", &v); } },
		{ "rect12", B_RECT_TYPE, frame, 12, true,
			[](const BMessage& m) { BRect v; return m.FindRect("rect12", &v); } },
		{ "point4", B_POINT_TYPE, &number, 4, true,
			[](const BMessage& m) { BPoint v; return m.FindPoint("point4", &v); } },
		{ "open", B_STRING_TYPE, unterminated, 3, false,
			[](const BMessage& m) { const char* v; return m.FindString("open", &v); } },
	};
	for (const Case& c : cases)
		ASSERT_EQ(message.AddData(c.name, c.type, c.data, c.size, c.fixed), B_OK) << c.name;
	// This item stays out of the table because FindString accepts it: there is a NUL within its 6
	// bytes.
	ASSERT_EQ(message.AddData("junk", B_STRING_TYPE, junkAfterNul, 6, false), B_OK);

	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(message)), B_OK);
	EXPECT_EQ(flatten(read), flatten(message));
	// The message as built and the one read back must behave alike, so reading may neither repair
	// nor reject such items.
	for (const BMessage* m : { &message, &read }) {
		for (const Case& c : cases) {
			const void* data;
			ssize_t size;
			ASSERT_EQ(m->FindData(c.name, c.type, 0, &data, &size), B_OK) << c.name;
			ASSERT_EQ(size, c.size) << c.name;
			EXPECT_EQ(memcmp(data, c.data, size), 0) << c.name;
			// The type code matches here, so the error is B_BAD_DATA. B_BAD_TYPE is for a field
			// that has another type code.
			EXPECT_EQ(c.find(*m), B_BAD_DATA) << c.name;
		}
		// The forms that return the value have no way to report the error and give the type's
		// default instead.
		EXPECT_FALSE(m->FindBool("bool2"));
		EXPECT_EQ(m->FindInt32("int32of2"), 0);
		EXPECT_EQ(m->FindRect("rect12"), BRect());
		EXPECT_EQ(m->FindString("open"), nullptr);
		// A NUL inside the item ends the string even when junk follows it.
		EXPECT_STREQ(m->FindString("junk"), "Blue");
	}

	// The size a fixed field was made with still holds; zero bytes are still refused.
	EXPECT_EQ(message.AddData("bool2", B_BOOL_TYPE, pair, 1), B_BAD_VALUE);
	// No field named "fresh" exists yet, so this refusal comes from the zero size and not from a
	// mismatch with earlier items.
	EXPECT_EQ(message.AddData("fresh", B_BOOL_TYPE, pair, 0), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceData("bool2", B_BOOL_TYPE, 0, pair, 1), B_BAD_VALUE);
	const uint8 swapped[2] = { 1, 0 };
	// Two bytes are the size the field was made with, so both the replacement and the next add
	// pass, although no bool has two bytes.
	ASSERT_EQ(message.ReplaceData("bool2", B_BOOL_TYPE, 0, swapped, 2), B_OK);
	ASSERT_EQ(message.AddData("bool2", B_BOOL_TYPE, pair, 2), B_OK);
	int32 count;
	ASSERT_EQ(message.GetInfo("bool2", nullptr, &count), B_OK);
	// The first item and the last add make 2; the replacement and the refused calls add nothing.
	EXPECT_EQ(count, 2);

	// A string item replaced by bytes without a NUL stops being a string, its neighbours not.
	message.AddString("list", "one");
	message.AddString("list", "two");
	ASSERT_EQ(message.ReplaceData("list", B_STRING_TYPE, 0, unterminated, 3), B_OK);
	// A known value shows that a failed FindString leaves the caller's pointer alone.
	const char* string = "untouched";
	EXPECT_EQ(message.FindString("list", 0, &string), B_BAD_DATA);
	EXPECT_STREQ(string, "untouched");
	EXPECT_STREQ(message.FindString("list", 1), "two");
}

// The flag of the first add settles the field's kind. In a variable field each item has its own
// size; in a fixed one every later item must have the size of the first, here 3 bytes.
TEST(MessageTest, FirstAddDecidesFixedOrVariable)
{
	BMessage message;
	const char bytes[] = "abcdef";
	ASSERT_EQ(message.AddData("var", B_RAW_TYPE, bytes, 2, false), B_OK);
	// Later adds follow the field, whatever they ask for.
	ASSERT_EQ(message.AddData("var", B_RAW_TYPE, bytes, 5, true), B_OK);
	ASSERT_EQ(message.AddData("fix", B_RAW_TYPE, bytes, 3, true), B_OK);
	EXPECT_EQ(message.AddData("fix", B_RAW_TYPE, bytes, 2, false), B_BAD_VALUE);
	// Asking for a variable item does no harm when the size fits the fixed field.
	ASSERT_EQ(message.AddData("fix", B_RAW_TYPE, bytes + 3, 3, false), B_OK);

	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(message)), B_OK);
	const void* data;
	ssize_t size;
	// Index 1 is the item added with the fixed flag. Getting all 5 bytes back shows that it kept
	// its own size beside the 2-byte first item.
	ASSERT_EQ(read.FindData("var", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, size), "abcde");
	ASSERT_EQ(read.FindData("fix", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, size), "def");
}

// Each mistake has its own status: an unknown name, then a wrong type, then an index outside the
// items. A null name is a bad argument and not a name that wasn't found.
TEST(MessageTest, FindReportsWhatIsWrong)
{
	BMessage message;
	message.AddInt32("number", 3);
	message.AddString("text", "t");
	int32 number;
	const char* text;
	const void* data;
	ssize_t size;
	BMessage child;
	EXPECT_EQ(message.FindInt32("absent", &number), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.FindInt32("text", &number), B_BAD_TYPE);
	EXPECT_EQ(message.FindString("number", &text), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("number", 1, &number), B_BAD_INDEX);
	// A negative index is refused like one past the end; it doesn't count from the back.
	EXPECT_EQ(message.FindInt32("number", -1, &number), B_BAD_INDEX);
	EXPECT_EQ(message.FindMessage("number", &child), B_BAD_TYPE);
	// B_ANY_TYPE matches whatever type the field has, so the caller learns the size without
	// knowing the type.
	EXPECT_EQ(message.FindData("number", B_ANY_TYPE, 0, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(message.FindData(nullptr, B_ANY_TYPE, 0, &data, &size), B_BAD_VALUE);
	EXPECT_TRUE(message.HasData("text", B_STRING_TYPE));
	EXPECT_FALSE(message.HasData("text", B_STRING_TYPE, 1));
	EXPECT_FALSE(message.HasData("text", B_INT32_TYPE));
	BMessage empty;
	EXPECT_EQ(empty.FindInt32("number", &number), B_NAME_NOT_FOUND);
}

TEST(MessageTest, ValueFormsGiveDefaultsWhenAbsent)
{
	BMessage message;
	message.AddString("wrong", "type");
	EXPECT_EQ(message.FindString("absent"), nullptr);
	// The type is right this time and the index is not: the field has one item, at index 0.
	EXPECT_EQ(message.FindString("wrong", 1), nullptr);
	EXPECT_EQ(message.FindInt8("wrong"), 0);
	EXPECT_EQ(message.FindInt16("wrong"), 0);
	EXPECT_EQ(message.FindInt32("wrong"), 0);
	EXPECT_EQ(message.FindInt64("wrong"), 0);
	EXPECT_FALSE(message.FindBool("wrong"));
	EXPECT_EQ(message.FindFloat("wrong"), 0.0f);
	EXPECT_EQ(message.FindDouble("wrong"), 0.0);
	EXPECT_EQ(message.FindPoint("wrong"), BPoint());
	// The default rect is an invalid one, so callers can tell it from a rect that was found.
	EXPECT_FALSE(message.FindRect("wrong").IsValid());
	EXPECT_EQ(message.FindRect("wrong"), BRect());
}

TEST(MessageTest, ReplaceDataKeepsTheFieldsShape)
{
	BMessage message;
	message.AddString("s", "a");
	message.AddString("s", "bb");
	message.AddString("s", "ccc");
	message.AddInt32("i", 1);
	// The item grows from 3 bytes to 13, twelve characters and the NUL, so the item behind it has
	// to move. The checks on the message read back show that "ccc" survived.
	ASSERT_EQ(message.ReplaceData("s", B_STRING_TYPE, 1, "a longer one", 13), B_OK);
	// An empty string still has one byte, its NUL. A size of 0 is refused further down.
	ASSERT_EQ(message.ReplaceData("s", B_STRING_TYPE, 0, "", 1), B_OK);
	int32 two = 2;
	int64 wide = 2;
	ASSERT_EQ(message.ReplaceData("i", B_INT32_TYPE, 0, &two, 4), B_OK);
	EXPECT_EQ(message.ReplaceData("i", B_INT32_TYPE, 0, &wide, 8), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceData("i", B_INT64_TYPE, 0, &wide, 8), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceData("i", B_INT32_TYPE, 1, &two, 4), B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceData("x", B_INT32_TYPE, 0, &two, 4), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceData("s", B_STRING_TYPE, 2, "", 0), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceData("s", B_STRING_TYPE, 2, nullptr, 4), B_BAD_VALUE);

	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(message)), B_OK);
	EXPECT_STREQ(read.FindString("s", 0), "");
	EXPECT_STREQ(read.FindString("s", 1), "a longer one");
	EXPECT_STREQ(read.FindString("s", 2), "ccc");
	EXPECT_EQ(read.FindInt32("i"), 2);
	// Equal sizes show that growing and shrinking items left no unused bytes in the flattened
	// form.
	EXPECT_EQ(read.FlattenedSize(), message.FlattenedSize());
}

TEST(MessageTest, RemovingItemsAndNames)
{
	BMessage message;
	message.AddInt32("a", 10);
	message.AddInt32("a", 11);
	message.AddInt32("a", 12);
	message.AddString("b", "bee");
	message.AddBool("c", true);
	EXPECT_EQ(message.RemoveData("a", 3), B_BAD_INDEX);
	EXPECT_EQ(message.RemoveData("zz", 0), B_NAME_NOT_FOUND);
	// Later items close the gap: 12 moves from index 2 to index 1.
	ASSERT_EQ(message.RemoveData("a", 1), B_OK);
	EXPECT_EQ(message.FindInt32("a", 0), 10);
	EXPECT_EQ(message.FindInt32("a", 1), 12);
	// The last item takes its field along.
	ASSERT_EQ(message.RemoveData("b"), B_OK);
	EXPECT_EQ(message.GetInfo("b", nullptr), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.RemoveName("b"), B_NAME_NOT_FOUND);
	// Removing a name takes all its items at once, here the two that are left.
	ASSERT_EQ(message.RemoveName("a"), B_OK);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	EXPECT_FALSE(message.IsEmpty());
	// The header takes 68 bytes, the one remaining field 24, its name "c" with the NUL 2 and the
	// bool 1, which makes 95.
	EXPECT_EQ(message.FlattenedSize(), 68 + 24 + 2 + 1);
	message.what = 'keep';
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.FlattenedSize(), 68);
	// A removed name can come back with another type.
	EXPECT_EQ(message.AddString("c", "now a string"), B_OK);
	EXPECT_STREQ(message.FindString("c"), "now a string");
}

// Fields are numbered from 0 in the order they were added. With a type given, the number counts
// only the fields of that type.
TEST(MessageTest, GetInfoByNameAndByNumber)
{
	BMessage message;
	message.AddString("s1", "x");
	message.AddInt32("i1", 1);
	message.AddString("s2", "y");
	message.AddString("s2", "z");
	type_code type;
	int32 count;
	char* name;
	ASSERT_EQ(message.GetInfo("s2", &type, &count), B_OK);
	EXPECT_EQ(type, (type_code)B_STRING_TYPE);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(message.GetInfo("none", &type), B_NAME_NOT_FOUND);

	const char* expected[] = { "s1", "i1", "s2" };
	for (int32 i = 0; i < 3; i++) {
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, expected[i]);
	}
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 3, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, -1, &name, &type), B_BAD_INDEX);
	// Number 1 among the strings is "s2", since "i1" between the two is skipped.
	ASSERT_EQ(message.GetInfo(B_STRING_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "s2");
	EXPECT_EQ(count, 2);
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 2, &name, &type), B_BAD_INDEX);
	// With no field of the type at all the status is B_BAD_TYPE; with some, but too few, it is
	// B_BAD_INDEX as above.
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_RECT_TYPE), 0);
	EXPECT_EQ(BMessage().GetInfo(B_ANY_TYPE, 0, &name, &type), B_BAD_INDEX);
}

// The name from GetInfo and the item from FindData point into the message's own storage. Both must
// stay valid while other fields are added and removed, until their own field changes.
TEST(MessageTest, NamesAndItemsStayPutWhileOtherFieldsChange)
{
	BMessage message;
	message.AddString("kept", "value");
	message.AddString("gone", "soon");
	char* name;
	type_code type;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, &type), B_OK);
	const void* item;
	ASSERT_EQ(message.FindData("kept", B_STRING_TYPE, &item, nullptr), B_OK);
	// Enough fields to make any container of fields move.
	for (int i = 0; i < 200; i++)
		message.AddInt32(numbered("n", i).c_str(), i);
	// The neighbour is removed and comes back with another type, so that storage it gave up may be
	// used again next to the kept field.
	message.RemoveName("gone");
	message.AddData("gone", B_RAW_TYPE, "xy", 2);
	EXPECT_STREQ(name, "kept");
	EXPECT_STREQ(static_cast<const char*>(item), "value");
}

// Fields removed in any order, many of them, leave the others in their order and found by
// their names, through copies, flattening and fields added afterwards.
TEST(MessageTest, RemovalsInAnyOrderKeepTheOthersInOrder)
{
	const int kFields = 300;
	const struct {
		const char* what;
		// Says for a field's number whether this order removes it. It is asked again later to work
		// out which fields must be left, so it has to give the same answer each time.
		std::function<bool(int)> removed;
		bool backwards;
	} orders[] = {
		{"the first half, first to last", [](int i) { return i < kFields / 2; }, false},
		{"all, last to first", [](int) { return true; }, true},
		{"every other", [](int i) { return i % 2 == 0; }, false},
		{"all but the last", [](int i) { return i < kFields - 1; }, false},
		{"every third, last to first", [](int i) { return i % 3 == 1; }, true},
	};
	for (const auto& order : orders) {
		SCOPED_TRACE(order.what);
		BMessage message;
		for (int i = 0; i < kFields; i++)
			ASSERT_EQ(message.AddInt32(numbered("f", i).c_str(), i), B_OK);
		for (int step = 0; step < kFields; step++) {
			// Backwards, step 0 takes field 299 and step 299 takes field 0.
			int i = order.backwards ? kFields - 1 - step : step;
			if (order.removed(i)) {
				ASSERT_EQ(message.RemoveName(numbered("f", i).c_str()), B_OK);
			}
		}
		// Holds the numbers of the surviving fields in their expected order. With every other
		// field removed it starts 1, 3, 5, so field number 0 of the message must be "f1".
		std::vector<int> left;
		for (int i = 0; i < kFields; i++) {
			if (!order.removed(i))
				left.push_back(i);
		}
		// One field is added after the removals and must come last. When all others are gone it is
		// the only one, at number 0.
		left.push_back(kFields);
		ASSERT_EQ(message.AddInt32(numbered("f", kFields).c_str(), kFields), B_OK);

		BMessage copy(message);
		std::vector<char> flat(message.FlattenedSize());
		ASSERT_EQ(message.Flatten(flat.data(), flat.size()), B_OK);
		BMessage read;
		ASSERT_EQ(read.Unflatten(flat.data(), flat.size()), B_OK);
		for (const BMessage* each : {&message, &copy, &read}) {
			// The count is asserted before the loop, which relies on having one field for each
			// entry of 'left'.
			ASSERT_EQ(each->CountNames(B_ANY_TYPE), (int32)left.size());
			for (size_t number = 0; number < left.size(); number++) {
				char* name;
				type_code type;
				ASSERT_EQ(each->GetInfo(B_ANY_TYPE, number, &name, &type), B_OK);
				EXPECT_EQ(std::string(name), numbered("f", left[number]));
				EXPECT_EQ(each->FindInt32(name), left[number]);
			}
			char* name;
			type_code type;
			EXPECT_EQ(each->GetInfo(B_ANY_TYPE, left.size(), &name, &type), B_BAD_INDEX);
			for (int i = 0; i < kFields; i++) {
				if (order.removed(i)) {
					// Looks for removed names that can still be found, which the walk by number
					// above wouldn't notice.
					EXPECT_EQ(each->GetInfo(numbered("f", i).c_str(), &type), B_NAME_NOT_FOUND);
				}
			}
		}
		// A removed name comes back at the end.
		if (order.removed(0)) {
			// "f0" held an int32 before; it returns as a string, so nothing of the old field may
			// remain. Its number is left.size(), one past the field added last.
			ASSERT_EQ(message.AddString("f0", "back"), B_OK);
			char* name;
			type_code type;
			ASSERT_EQ(message.GetInfo(B_ANY_TYPE, left.size(), &name, &type), B_OK);
			EXPECT_STREQ(name, "f0");
			EXPECT_STREQ(message.FindString("f0"), "back");
		}
	}
}

// Messages are stored as items in flattened form, so reading the top one brings the inner ones
// along as bytes, and FindMessage unpacks one level at a time.
TEST(MessageTest, NestedMessages)
{
	BMessage leaf('leaf');
	leaf.AddInt32("depth", 2);
	BMessage middle('midl');
	middle.AddMessage("leaf", &leaf);
	middle.AddMessage("leaf", &leaf);
	BMessage top('top ');
	top.AddMessage("middle", &middle);
	BMessage empty;
	top.AddMessage("empty", &empty);

	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(top)), B_OK);
	// gotEmpty starts with a 'what' of its own, to show that finding an empty message resets it to
	// 0.
	BMessage gotMiddle, gotLeaf, gotEmpty('full');
	ASSERT_EQ(read.FindMessage("middle", &gotMiddle), B_OK);
	EXPECT_EQ(gotMiddle.what, (uint32)'midl');
	ASSERT_EQ(gotMiddle.FindMessage("leaf", 1, &gotLeaf), B_OK);
	EXPECT_EQ(gotLeaf.what, (uint32)'leaf');
	EXPECT_EQ(gotLeaf.FindInt32("depth"), 2);
	EXPECT_EQ(gotMiddle.FindMessage("leaf", 2, &gotLeaf), B_BAD_INDEX);
	ASSERT_EQ(read.FindMessage("empty", &gotEmpty), B_OK);
	EXPECT_TRUE(gotEmpty.IsEmpty());
	EXPECT_EQ(gotEmpty.what, 0u);
	const void* data;
	ssize_t size;
	ASSERT_EQ(read.FindData("empty", B_MESSAGE_TYPE, &data, &size), B_OK);
	// An empty message flattens to its header alone, 68 bytes.
	EXPECT_EQ(size, 68);

	// A message may take itself in.
	BMessage self('self');
	self.AddInt32("x", 1);
	// The item is the message as it was before the add, so it holds "x" but no "me".
	ASSERT_EQ(self.AddMessage("me", &self), B_OK);
	// The target is also the message that owns the item's bytes. They must stay readable until the
	// result is complete, though the old fields are being replaced.
	ASSERT_EQ(self.FindMessage("me", &self), B_OK);
	EXPECT_EQ(self.FindInt32("x"), 1);
	EXPECT_FALSE(self.HasData("me", B_MESSAGE_TYPE));
}

// Unflatten and AddData take a nested message as plain bytes. Its structure is checked when
// FindMessage unpacks it, so one damaged child doesn't make its parent unreadable.
TEST(MessageTest, DamagedNestedMessageFailsOnlyWhenAskedFor)
{
	BMessage child('chld');
	child.AddString("s", "text");
	std::vector<uint8> bytes = flatten(child);
	// Offset 40 of the header holds the number of fields. The child has one, and claiming 9 makes
	// it invalid.
	bytes[40] = 9;	// more fields than there are
	BMessage parent;
	ASSERT_EQ(parent.AddData("child", B_MESSAGE_TYPE, bytes.data(), bytes.size(), false), B_OK);
	parent.AddInt32("other", 1);
	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(parent)), B_OK);
	EXPECT_EQ(read.FindInt32("other"), 1);
	BMessage got('full');
	// The old content shows that a failed FindMessage empties its target instead of leaving stale
	// fields there.
	got.AddInt32("old", 1);
	EXPECT_EQ(read.FindMessage("child", &got), B_BAD_VALUE);
	EXPECT_TRUE(got.IsEmpty());
}

TEST(MessageTest, PrintToStreamShowsEveryField)
{
	BMessage child('chld');
	child.AddInt32("inner", 42);
	BMessage message('abcd');
	message.AddString("name", "hi");
	message.AddBool("b", true);
	message.AddBool("b", false);
	message.AddRect("frame", BRect(1, 2, 3, 4));
	message.AddMessage("child", &child);
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	// A field with one item is printed by its name, one with several with an index for each. The 3
	// bytes of "hi" include the NUL, and the last text is left open after 42 so that it matches
	// whatever follows the number.
	for (const char* expected : { "BMessage('abcd')", "name = string(\"hi\", 3 bytes)",
			"b[0] = bool(true)", "b[1] = bool(false)",
			"frame = BRect(l:1.0, t:2.0, r:3.0, b:4.0)", "child = BMessage('chld')",
			"inner = int32(42"})
		EXPECT_NE(out.find(expected), std::string::npos) << expected << " in\n" << out;
}

TEST(MessageTest, PrintToStreamShowsOddItemsAsBytes)
{
	// An item too large for a field's inline buffer ends its heap block, so that the sanitizer
	// catches a read past it.
	std::vector<char> open(200, 'x');
	// This one has a NUL, so it prints as the string "Blue", though with its full size of 6 bytes.
	std::vector<char> junk = { 'B', 'l', 'u', 'e', '\0', 'x' };
	std::vector<char> pair = { 1, 0 };
	BMessage message;
	ASSERT_EQ(message.AddData("numColor", B_STRING_TYPE, open.data(), open.size(), false), B_OK);
	ASSERT_EQ(message.AddData("junk", B_STRING_TYPE, junk.data(), junk.size(), false), B_OK);
	ASSERT_EQ(message.AddData("armytime", B_BOOL_TYPE, pair.data(), pair.size()), B_OK);
	// Only 12 of the 200 bytes are added, 4 short of a rect, so printing must not treat them as
	// four floats.
	ASSERT_EQ(message.AddData("frame", B_RECT_TYPE, open.data(), 12), B_OK);
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	for (const char* expected : { "numColor = (type 'CSTR', 200 bytes)",
			"junk = string(\"Blue\", 6 bytes)", "armytime = (type 'BOOL', 2 bytes)",
			"frame = (type 'RECT', 12 bytes)" })
		EXPECT_NE(out.find(expected), std::string::npos) << expected << " in\n" << out;
}

}	// namespace
