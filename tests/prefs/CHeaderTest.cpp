// The public header from C: a client compiled as C links against the store and works.
#include "StoreFixture.h"

#include <SupportDefs.h>

#include <gtest/gtest.h>

extern "C" {
int c_client_version(int32* major, int32* minor, const char** text);
int c_client_round_trip(const char* application);
}

namespace {

using CHeaderTest = StoreFixture;

TEST_F(CHeaderTest, ClientWrittenInC)
{
	int32 major = 0;
	int32 minor = 0;
	const char* text = NULL;
	ASSERT_TRUE(c_client_version(&major, &minor, &text));
	EXPECT_EQ(major, 123);
	EXPECT_EQ(minor, 120);
	EXPECT_STREQ(text, "simple libprefs.so version 1.2.4");

	EXPECT_EQ(c_client_round_trip("x-test-c-client"), 0);
}

}	// namespace
