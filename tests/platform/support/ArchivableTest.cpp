// Archiving records the object's class; validate_instantiation checks it.
#include <Archivable.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class Plain : public BArchivable {
};

}	// namespace

namespace Outer {

class Nested : public BArchivable {
public:
	status_t Archive(BMessage* into, bool deep) const override
	{
		// The base call comes first and its failure is passed on, so "own" is added only to an
		// archive that has its class name.
		status_t status = BArchivable::Archive(into, deep);
		if (status == B_OK)
			status = into->AddInt32("own", 7);
		return status;
	}
};

}	// namespace Outer

namespace BPrivate {
class _Hidden : public BArchivable {
};
}	// namespace BPrivate

namespace {

TEST(ArchivableTest, ArchiveRecordsTheDynamicClassName)
{
	Outer::Nested nested;
	// Archiving through a base reference shows that the object's real class is recorded, not the
	// static type of the expression.
	const BArchivable& base = nested;
	BMessage archive;
	ASSERT_EQ(base.Archive(&archive, true), B_OK);
	type_code type;
	int32 count;
	ASSERT_EQ(archive.GetInfo(B_CLASS_FIELD, &type, &count), B_OK);
	EXPECT_EQ(type, (type_code)B_STRING_TYPE);
	// One entry only, although the override and the base method both ran.
	EXPECT_EQ(count, 1);
	EXPECT_STREQ(archive.FindString("class"), "Outer::Nested");
	EXPECT_EQ(archive.FindInt32("own"), 7);

	BMessage plain;
	ASSERT_EQ(Plain().Archive(&plain), B_OK);
	EXPECT_STREQ(plain.FindString("class"), "(anonymous namespace)::Plain");
	EXPECT_EQ(BArchivable().Archive(nullptr), B_BAD_VALUE);
}

TEST(ArchivableTest, ValidateInstantiation)
{
	BMessage archive;
	archive.AddString("class", "MorphodromeView");
	archive.AddString("class", "BView");
	// Any entry of "class" may match, not just the first one.
	EXPECT_TRUE(validate_instantiation(&archive, "MorphodromeView"));
	EXPECT_TRUE(validate_instantiation(&archive, "BView"));

	// Reset before the call, so that the value checked afterwards was set by this call.
	errno = 0;
	EXPECT_FALSE(validate_instantiation(&archive, "OtherView"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	errno = 0;
	// A mere prefix of a recorded name is no match.
	EXPECT_FALSE(validate_instantiation(&archive, "Morphodrome"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);

	BMessage none;
	errno = 0;
	EXPECT_FALSE(validate_instantiation(&none, "BView"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	BMessage wrongType;
	// A "class" field that holds no string counts as no match.
	wrongType.AddInt32("class", 1);
	EXPECT_FALSE(validate_instantiation(&wrongType, "BView"));
	EXPECT_FALSE(validate_instantiation(nullptr, "BView"));
	EXPECT_FALSE(validate_instantiation(&archive, nullptr));
}

TEST(ArchivableTest, PrivateClassesMatchUnderTheirNamespace)
{
	BMessage archive;
	ASSERT_EQ(BPrivate::_Hidden().Archive(&archive), B_OK);
	EXPECT_STREQ(archive.FindString("class"), "BPrivate::_Hidden");
	// The name asked for may leave out the "BPrivate::" that the archive records.
	EXPECT_TRUE(validate_instantiation(&archive, "_Hidden"));
	EXPECT_TRUE(validate_instantiation(&archive, "BPrivate::_Hidden"));

	// The leading underscore still counts: "Hidden" does not answer to "_Hidden".
	BMessage plainName;
	plainName.AddString("class", "Hidden");
	EXPECT_FALSE(validate_instantiation(&plainName, "_Hidden"));
}

}	// namespace
