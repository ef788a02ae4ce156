// Reading, writing and deleting values of a loaded set; the version query.
#include "PrefsPrivate.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>
#include <Rect.h>

#include <cstring>
#include <string>

namespace {

// Stores, reads back and deletes values of one user set, and checks the codes for absent names,
// null arguments and a store that has been shut down. The fixture loads an empty set into fSet;
// the tests write through PREFSetData and compare what PREFGetData returns with the set's own
// BMessage, where the values live. Only the save test goes by way of the file. The version query
// stands apart and runs without the fixture.
const char kApp[] = "x-test-values";

class ValuesTest : public StoreFixture {
protected:
	void SetUp() override
	{
		StoreFixture::SetUp();
		ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);
	}

	PrefApp* fApp = NULL;
	PrefSet* fSet = NULL;
};

TEST_F(ValuesTest, GetDataPointsIntoTheMessage)
{
	const void* data = reinterpret_cast<const void*>(0x1);
	ssize_t size = -5;
	type_code type = 0;
	EXPECT_EQ(PREFGetData(fSet, "absent", &data, &size, &type), PREF_ERR_NOT_FOUND);

	// The 16 letters and their terminator fill 17 bytes and the rest are zero. All 64 must come
	// back, so the size given counts, not the length of the text.
	char color[64] = "Dark Olive Green";
	ASSERT_EQ(PREFSetData(fSet, "numColor", color, sizeof(color), B_STRING_TYPE), B_OK);
	// The store keeps its own copy.
	strcpy(color, "changed");

	ASSERT_EQ(PREFGetData(fSet, "numColor", &data, &size, &type), B_OK);
	EXPECT_EQ(type, (type_code)B_STRING_TYPE);
	EXPECT_EQ(size, 64);
	EXPECT_STREQ(static_cast<const char*>(data), "Dark Olive Green");

	// The same address from both calls shows that PREFGetData hands out no copy: the pointer is
	// only good while that field stays in the message.
	const void* inMessage = NULL;
	ssize_t messageSize = 0;
	ASSERT_EQ(PREFGetMessage(fSet)->FindData("numColor", B_STRING_TYPE, 0, &inMessage,
		&messageSize), B_OK);
	EXPECT_EQ(data, inMessage);
}

TEST_F(ValuesTest, SetDataReplacesWhateverTheNameHeld)
{
	// Neighbouring steps differ in both type and size (4, 1, 16 and 3 bytes), so an old value
	// cannot simply be overwritten in place. The explicit lengths matter: without them the strings
	// would end at their first zero byte.
	struct Step {
		type_code type;
		std::string bytes;
	} steps[] = {
		{B_INT32_TYPE, std::string("\x04\0\0\0", 4)},
		{B_BOOL_TYPE, std::string("\x01", 1)},
		{B_RECT_TYPE, std::string(16, '\x02')},
		{B_RAW_TYPE, std::string("\x00\x07\x09", 3)},
	};
	for (const Step& step : steps) {
		ASSERT_EQ(PREFSetData(fSet, "armytime", step.bytes.data(), step.bytes.size(),
			step.type), B_OK);
		const void* data;
		ssize_t size;
		type_code type;
		ASSERT_EQ(PREFGetData(fSet, "armytime", &data, &size, &type), B_OK);
		EXPECT_EQ(type, step.type);
		EXPECT_EQ(std::string(static_cast<const char*>(data), size), step.bytes);

		// Exactly one item, of one field.
		type_code found;
		int32 count = 0;
		ASSERT_EQ(fSet->message->GetInfo("armytime", &found, &count), B_OK);
		EXPECT_EQ(count, 1);
		EXPECT_EQ(fSet->message->CountNames(B_ANY_TYPE), 1);
	}
}

TEST_F(ValuesTest, RefusedSetChangesNothing)
{
	int32 value = 3;
	ASSERT_EQ(PREFSetData(fSet, "kept", &value, sizeof(value), B_INT32_TYPE), B_OK);
	// Each call spoils one argument and leaves the others good, so each check is met on its own.
	// The value 3 stored before must still be there at the end.
	EXPECT_EQ(PREFSetData(fSet, "kept", NULL, 4, B_INT32_TYPE), B_BAD_VALUE);
	EXPECT_EQ(PREFSetData(fSet, "kept", &value, -1, B_INT32_TYPE), B_BAD_VALUE);
	EXPECT_EQ(PREFSetData(fSet, NULL, &value, 4, B_INT32_TYPE), B_BAD_VALUE);
	EXPECT_EQ(PREFSetData(NULL, "kept", &value, 4, B_INT32_TYPE), B_BAD_VALUE);
	const void* data;
	ssize_t size;
	type_code type;
	ASSERT_EQ(PREFGetData(fSet, "kept", &data, &size, &type), B_OK);
	EXPECT_EQ(*static_cast<const int32*>(data), 3);
}

TEST_F(ValuesTest, DeletePassesOnTheMessagesCode)
{
	// The expected code is taken from a blank BMessage rather than written down here. It differs
	// from PREF_ERR_NOT_FOUND, which PREFGetData gives for the same absent name, so callers cannot
	// test both functions for one code.
	BMessage empty;
	status_t absentCode = empty.RemoveName("absent");
	ASSERT_NE(absentCode, B_OK);
	EXPECT_EQ(PREFDelete(fSet, "absent"), absentCode);
	EXPECT_NE(PREFDelete(fSet, "absent"), PREF_ERR_NOT_FOUND);

	bool flag = true;
	ASSERT_EQ(PREFSetData(fSet, "flag", &flag, 1, B_BOOL_TYPE), B_OK);
	EXPECT_EQ(PREFDelete(fSet, "flag"), B_OK);
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(fSet, "flag", &data, &size, &type), PREF_ERR_NOT_FOUND);
	EXPECT_EQ(PREFDelete(fSet, "flag"), absentCode);
}

TEST_F(ValuesTest, ValuesSurviveSaveAndLoad)
{
	char color[64] = "Blue";
	bool army = true;
	BRect frame(50, 50, 274, 114);
	ASSERT_EQ(PREFSetData(fSet, "numColor", color, sizeof(color), B_STRING_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(fSet, "armytime", &army, 1, B_BOOL_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(fSet, "Morphodrome", &frame, sizeof(frame), B_RECT_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(fSet), B_OK);

	// Shutting down drops the loaded set, so what is read below must come from the file. Both
	// handles are dead after this and are filled again.
	ASSERT_EQ(PREFShutdown(fApp), B_OK);
	ASSERT_EQ(PREFInit(kApp, &fApp), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);

	struct Expected {
		const char* name;
		type_code type;
		ssize_t size;
		const void* bytes;
	} expected[] = {
		{"numColor", B_STRING_TYPE, 64, color},
		{"armytime", B_BOOL_TYPE, 1, &army},
		{"Morphodrome", B_RECT_TYPE, 16, &frame},
	};
	for (const Expected& value : expected) {
		SCOPED_TRACE(value.name);
		const void* data;
		ssize_t size;
		type_code type;
		ASSERT_EQ(PREFGetData(fSet, value.name, &data, &size, &type), B_OK);
		EXPECT_EQ(type, value.type);
		// Must stop the test on a mismatch: memcmp below reads that many bytes from both sides.
		ASSERT_EQ(size, value.size);
		EXPECT_EQ(memcmp(data, value.bytes, size), 0);
	}
}

TEST_F(ValuesTest, GetMessageHandsOutTheSetsOwn)
{
	BMessage* message = PREFGetMessage(fSet);
	EXPECT_EQ(message, fSet->message);
	// Changes through it are the set's, and a save writes them.
	message->AddInt32("direct", 8);
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(fSet, "direct", &data, &size, &type), B_OK);
	EXPECT_EQ(PREFGetMessage(NULL), nullptr);
}

TEST_F(ValuesTest, NullArgumentsAreRefused)
{
	const void* data;
	ssize_t size;
	type_code type;
	EXPECT_EQ(PREFGetData(NULL, "x", &data, &size, &type), B_BAD_VALUE);
	EXPECT_EQ(PREFGetData(fSet, NULL, &data, &size, &type), B_BAD_VALUE);
	EXPECT_EQ(PREFGetData(fSet, "x", NULL, &size, &type), B_BAD_VALUE);
	EXPECT_EQ(PREFGetData(fSet, "x", &data, NULL, &type), B_BAD_VALUE);
	EXPECT_EQ(PREFGetData(fSet, "x", &data, &size, NULL), B_BAD_VALUE);
	EXPECT_EQ(PREFDelete(NULL, "x"), B_BAD_VALUE);
	EXPECT_EQ(PREFDelete(fSet, NULL), B_BAD_VALUE);
}

TEST_F(ValuesTest, UninitialisedStoreHasNoLock)
{
	// The shutdown ends fSet, so a set built by hand stands in for it, with a message that
	// outlives the call. That way the missing lock is the only thing wrong with the arguments.
	PrefSet fake{};
	BMessage message;
	message.AddInt32("x", 1);
	fake.message = &message;
	ASSERT_EQ(PREFShutdown(fApp), B_OK);

	const void* data;
	ssize_t size;
	type_code type;
	int32 value = 1;
	EXPECT_EQ(PREFGetData(&fake, "x", &data, &size, &type), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFSetData(&fake, "x", &value, 4, B_INT32_TYPE), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFDelete(&fake, "x"), PREF_ERR_NO_LOCK);
	EXPECT_EQ(PREFGetMessage(&fake), nullptr);
	// The field is still there, so PREFDelete gave up before touching the message.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
}

// Uses plain TEST, so no PREFInit runs here; the semaphore still at -1 at the end shows that
// asking for the version does not start the store. Null is accepted for both numbers, unlike the
// result pointers of PREFGetData.
TEST(VersionTest, NumbersAndText)
{
	int32 major = 0;
	int32 minor = 0;
	EXPECT_STREQ(PREFVersion(&major, &minor), "simple libprefs.so version 1.2.4");
	EXPECT_EQ(major, 123);
	EXPECT_EQ(minor, 120);
	EXPECT_STREQ(PREFVersion(NULL, NULL), "simple libprefs.so version 1.2.4");
	EXPECT_EQ(gPrefsSem, -1);
}

}	// namespace
