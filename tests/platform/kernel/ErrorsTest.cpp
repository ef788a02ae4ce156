/*
 * Checks the two conversions of status codes: from errno to status_t, and from status_t to the
 * name of its constant. Both run through tables or lists of cases, and the failing value or name
 * is added to the message, since the loop would otherwise hide which entry failed.
 */
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <errno.h>

TEST(StatusFromErrno, MapsTheErrnoValuesTheKitsMeet)
{
	struct Case {
		int error;
		status_t expected;
	};
	const Case cases[] = {
		{0, B_OK},
		{ENOENT, B_ENTRY_NOT_FOUND},
		{ENOTDIR, B_NOT_A_DIRECTORY},
		{EINTR, B_INTERRUPTED},
		{EBUSY, B_BUSY},
		{EWOULDBLOCK, B_BUSY},
		{EAGAIN, B_BUSY},
		{ENOMEM, B_NO_MEMORY},
		{EACCES, B_PERMISSION_DENIED},
		{EEXIST, B_FILE_EXISTS},
		{EISDIR, B_IS_A_DIRECTORY},
		{ENAMETOOLONG, B_NAME_TOO_LONG},
		{EBADF, B_FILE_ERROR},
		{EINVAL, B_BAD_VALUE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.expected, status_from_errno(c.error)) << "errno " << c.error;
}

TEST(StatusFromErrno, UnknownValuesAreStillFailures)
{
	// Only the sign is checked: known errno values, a number beyond them and a negative one must
	// all come out below zero.
	for (int error : {EDOM, ERANGE, ENOLINK, 4000, -3})
		EXPECT_LT(status_from_errno(error), 0) << "errno " << error;
}

TEST(StatusName, NamesEachCodeAsItsConstantIsSpelled)
{
	struct Case {
		status_t status;
		const char* name;
	};
	// The last row shows that an errno value without a constant here keeps its errno name.
	const Case cases[] = {
		{B_OK, "B_OK"},
		{B_ERROR, "B_ERROR"},
		{B_NO_MEMORY, "B_NO_MEMORY"},
		{B_BAD_VALUE, "B_BAD_VALUE"},
		{B_DONT_DO_THAT, "B_DONT_DO_THAT"},
		{B_MISSING_SYMBOL, "B_MISSING_SYMBOL"},
		{B_NOT_A_MESSAGE, "B_NOT_A_MESSAGE"},
		{B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND"},
		{B_PARTITION_TOO_SMALL, "B_PARTITION_TOO_SMALL"},
		{B_BUFFER_OVERFLOW, "B_BUFFER_OVERFLOW"},
		{status_from_errno(ENOLINK), "ENOLINK"},
	};
	for (const Case& c : cases) {
		ASSERT_NE(nullptr, status_name(c.status)) << c.name;
		EXPECT_STREQ(c.name, status_name(c.status));
	}
}

TEST(StatusName, CodesWithoutANameGiveNull)
{
	for (status_t status : {1, -2, B_GENERAL_ERROR_BASE + 0x999, B_ERRORS_END})
		EXPECT_EQ(nullptr, status_name(status)) << status;
}
