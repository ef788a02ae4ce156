/*
 * Tests BPath as a plain string joiner: a table drives construction and Append(), then the error
 * states and copying are checked. The paths need not exist on disk.
 */
#include <Path.h>

#include <gtest/gtest.h>

#include <string>

TEST(Path, SetToAndAppend)
{
	struct Case {
		const char* path;
		const char* leaf;
		const char* append;
		const char* expectedPath;
		const char* expectedLeaf;
	};
	const Case cases[] = {
		{"/home/user/.config", NULL, NULL, "/home/user/.config", ".config"},
		{"/home/user/.config", "_LP_x-vnd.a", NULL, "/home/user/.config/_LP_x-vnd.a",
			"_LP_x-vnd.a"},
		{"/a", NULL, "(libprefs common)", "/a/(libprefs common)", "(libprefs common)"},
		{"/a", "b", "c", "/a/b/c", "c"},
		// No normalisation: what is given is kept.
		{"/a/./b/", NULL, "../c", "/a/./b//../c", "c"},
		{"/", NULL, "x", "//x", "x"},
		{"relative", NULL, NULL, "relative", "relative"},
		{"/a/", NULL, NULL, "/a/", ""},
	};
	for (const Case& c : cases) {
		BPath path(c.path, c.leaf);
		ASSERT_EQ(B_OK, path.InitCheck()) << c.path;
		// A separator is added even after a trailing slash, so "/" with "x" gives "//x". The leaf
		// is what follows the last slash, hence "" for "/a/".
		if (c.append != NULL) {
			ASSERT_EQ(B_OK, path.Append(c.append, false)) << c.path;
		}
		EXPECT_STREQ(c.expectedPath, path.Path());
		EXPECT_STREQ(c.expectedLeaf, path.Leaf());
	}
}

TEST(Path, Failures)
{
	BPath unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(NULL, unset.Path());
	EXPECT_EQ(NULL, unset.Leaf());
	EXPECT_EQ(B_NO_INIT, unset.Append("x"));

	BPath path;
	EXPECT_EQ(B_BAD_VALUE, path.SetTo(NULL));
	EXPECT_EQ(B_BAD_VALUE, path.InitCheck());
	EXPECT_EQ(B_BAD_VALUE, path.SetTo(""));
	// An absolute leaf is refused, as is an absolute argument to Append() below.
	EXPECT_EQ(B_BAD_VALUE, path.SetTo("/a", "/b"));

	// A failed Append() keeps the old path, while a failed SetTo() further down drops it and
	// leaves Path() at NULL.
	ASSERT_EQ(B_OK, path.SetTo("/a"));
	EXPECT_EQ(B_BAD_VALUE, path.Append("/b"));
	EXPECT_STREQ("/a", path.Path());
	EXPECT_EQ(B_OK, path.Append(""));
	EXPECT_STREQ("/a", path.Path());

	// The name alone already has B_PATH_NAME_LENGTH characters, leaving no room for a prefix or
	// the NUL.
	std::string longName(B_PATH_NAME_LENGTH, 'x');
	EXPECT_EQ(B_NAME_TOO_LONG, path.Append(longName.c_str()));
	EXPECT_STREQ("/a", path.Path());
	EXPECT_EQ(B_NAME_TOO_LONG, path.SetTo(("/" + longName).c_str()));
	EXPECT_EQ(NULL, path.Path());

	ASSERT_EQ(B_OK, path.SetTo("/a"));
	path.Unset();
	EXPECT_EQ(B_NO_INIT, path.InitCheck());
}

TEST(Path, CopiesAreIndependent)
{
	BPath a("/one");
	BPath b(a);
	ASSERT_EQ(B_OK, b.Append("two"));
	EXPECT_STREQ("/one", a.Path());
	EXPECT_STREQ("/one/two", b.Path());
	a = b;
	EXPECT_STREQ("/one/two", a.Path());
}
