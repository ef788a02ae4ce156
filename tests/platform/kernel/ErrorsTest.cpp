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
	for (int error : {EDOM, ERANGE, ENOLINK, 4000, -3})
		EXPECT_LT(status_from_errno(error), 0) << "errno " << error;
}
