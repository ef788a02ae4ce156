/*
 * Tests loading add-ons, looking up their symbols and walking the list of loaded images. The
 * fixture class loads a small add-on before each of its tests and unloads it afterwards, while the
 * plain tests cover failing loads, a system library and the arguments of the walk. An image id
 * belongs to one loading, so it ends with its own unload even if the same file is still loaded
 * under another id.
 */
#include <image.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char* kFixture = KERNEL_FIXTURE_ADDON;

std::vector<image_info> all_images()
{
	std::vector<image_info> images;
	// The walk starts with a cookie of 0, and each call moves it on. Any result but B_OK ends the
	// loop.
	int32 cookie = 0;
	image_info info;
	while (get_next_image_info(0, &cookie, &info) == B_OK)
		images.push_back(info);
	return images;
}

class ImageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		image = load_add_on(kFixture);
		ASSERT_GT(image, 0) << kFixture;
	}

	void TearDown() override
	{
		// Skipped if loading failed, or if the test has unloaded the add-on itself and set the id
		// to -1.
		if (image > 0)
			unload_add_on(image);
	}

	image_id image = -1;
};

}  // namespace

TEST_F(ImageTest, FindsAndCallsAFunction)
{
	void* address = NULL;
	ASSERT_EQ(B_OK, get_image_symbol(image, "fixture_add", B_SYMBOL_TYPE_TEXT, &address));
	auto add = reinterpret_cast<int (*)(int, int)>(address);
	EXPECT_EQ(5, add(2, 3));

	// For data the address is that of the variable, so it is read through a pointer; for a
	// function it is the entry point.
	ASSERT_EQ(B_OK, get_image_symbol(image, "fixture_value", B_SYMBOL_TYPE_DATA, &address));
	EXPECT_EQ(42, *static_cast<int*>(address));
	EXPECT_EQ(B_OK, get_image_symbol(image, "fixture_add", B_SYMBOL_TYPE_ANY, &address));
	EXPECT_EQ(B_OK, get_image_symbol(image, "fixture_value", B_SYMBOL_TYPE_ANY, &address));
}

TEST_F(ImageTest, SymbolLookupFailures)
{
	struct Case {
		image_id image;
		const char* name;
		int32 type;
		status_t expected;
	};
	const Case cases[] = {
		{image, "no_such_function", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		// Of the wrong kind.
		{image, "fixture_value", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		{image, "fixture_add", B_SYMBOL_TYPE_DATA, B_MISSING_SYMBOL},
		// Reachable through the add-on, but defined by its dependency.
		{image, "cos", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		{image, "fixture_add", 0x40, B_BAD_VALUE},
		{image, NULL, B_SYMBOL_TYPE_TEXT, B_BAD_VALUE},
		{image + 1000, "fixture_add", B_SYMBOL_TYPE_TEXT, B_BAD_IMAGE_ID},
		{-1, "fixture_add", B_SYMBOL_TYPE_TEXT, B_BAD_IMAGE_ID},
	};
	for (const Case& c : cases) {
		void* address = &address;
		EXPECT_EQ(c.expected, get_image_symbol(c.image, c.name, c.type, &address))
			<< (c.name != NULL ? c.name : "(null)") << " type " << c.type;
	}
	void* address;
	EXPECT_EQ(B_BAD_VALUE, get_image_symbol(image, "fixture_add", B_SYMBOL_TYPE_TEXT, NULL));
	(void)address;
}

TEST_F(ImageTest, UnloadEndsTheId)
{
	ASSERT_EQ(B_OK, unload_add_on(image));
	void* address;
	EXPECT_EQ(B_BAD_IMAGE_ID, get_image_symbol(image, "fixture_add", B_SYMBOL_TYPE_TEXT,
		&address));
	EXPECT_EQ(B_BAD_IMAGE_ID, unload_add_on(image));
	// Tells TearDown() that nothing is left to unload.
	image = -1;
}

TEST_F(ImageTest, EachLoadHasItsOwnId)
{
	image_id second = load_add_on(kFixture);
	ASSERT_GT(second, 0);
	EXPECT_NE(image, second);
	// Unloading the second id must not take away the code that the first one still uses.
	ASSERT_EQ(B_OK, unload_add_on(second));
	// The first loading still holds the image.
	void* address;
	ASSERT_EQ(B_OK, get_image_symbol(image, "fixture_add", B_SYMBOL_TYPE_TEXT, &address));
	EXPECT_EQ(9, reinterpret_cast<int (*)(int, int)>(address)(4, 5));
}

TEST(Image, LoadFailures)
{
	// A writable array, because mkdtemp() replaces the X characters in place.
	char directory[] = "/tmp/imagetestXXXXXX";
	ASSERT_NE(nullptr, mkdtemp(directory));
	std::string junk = std::string(directory) + "/libjunk.so";
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// it is loaded.
	std::ofstream(junk) << "this is not an ELF object\n";

	EXPECT_EQ(B_ENTRY_NOT_FOUND, load_add_on((std::string(directory) + "/missing.so").c_str()));
	EXPECT_EQ(B_NOT_AN_EXECUTABLE, load_add_on(junk.c_str()));
	EXPECT_EQ(B_IS_A_DIRECTORY, load_add_on(directory));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, load_add_on("libnosuchlibrary-morphodrome.so"));
	EXPECT_EQ(B_BAD_VALUE, load_add_on(NULL));
	EXPECT_EQ(B_BAD_VALUE, load_add_on(""));

	unlink(junk.c_str());
	rmdir(directory);
}

TEST(Image, BareNameFollowsTheLoadersRules)
{
	// libm is on the loader's path on every Linux system.
	image_id image = load_add_on("libm.so.6");
	ASSERT_GT(image, 0);
	void* address;
	EXPECT_EQ(B_OK, get_image_symbol(image, "cos", B_SYMBOL_TYPE_TEXT, &address));
	EXPECT_EQ(B_OK, unload_add_on(image));
}

TEST_F(ImageTest, WalkStartsWithTheApplication)
{
	std::vector<image_info> images = all_images();
	// At least the program, the fixture and the C library.
	ASSERT_GE(images.size(), 3u);

	// With a null buffer realpath() allocates the result, so each one is freed here.
	char* exe = realpath("/proc/self/exe", NULL);
	ASSERT_NE(nullptr, exe);
	EXPECT_EQ(B_APP_IMAGE, images[0].type);
	EXPECT_STREQ(exe, images[0].name);
	free(exe);
	EXPECT_NE(nullptr, images[0].text);

	char* fixture = realpath(kFixture, NULL);
	ASSERT_NE(nullptr, fixture);
	int addOns = 0;
	bool sawLibc = false;
	for (size_t i = 1; i < images.size(); i++) {
		EXPECT_NE(B_APP_IMAGE, images[i].type) << images[i].name;
		EXPECT_GT(images[i].id, 0);
		// The fixture must be the only add-on. Both paths go through realpath(), so links or
		// relative parts make no difference.
		if (images[i].type == B_ADD_ON_IMAGE) {
			addOns++;
			EXPECT_EQ(image, images[i].id);
			char* name = realpath(images[i].name, NULL);
			EXPECT_STREQ(fixture, name);
			free(name);
		}
		if (strstr(images[i].name, "libc.so") != NULL) {
			sawLibc = true;
			EXPECT_EQ(B_LIBRARY_IMAGE, images[i].type);
		}
	}
	free(fixture);
	EXPECT_EQ(1, addOns);
	EXPECT_TRUE(sawLibc);

	// Ids stay the same from one walk to the next.
	std::vector<image_info> again = all_images();
	ASSERT_EQ(images.size(), again.size());
	for (size_t i = 0; i < images.size(); i++)
		EXPECT_EQ(images[i].id, again[i].id) << images[i].name;
}

TEST(Image, WalkArguments)
{
	int32 cookie = 0;
	image_info info;
	EXPECT_EQ(B_OK, get_next_image_info(getpid(), &cookie, &info));
	EXPECT_EQ(B_APP_IMAGE, info.type);
	cookie = 0;
	// A walk covers the calling process only, named by its own id or by 0; another id is refused.
	EXPECT_EQ(B_BAD_TEAM_ID, get_next_image_info(getpid() + 1, &cookie, &info));
	EXPECT_EQ(B_BAD_VALUE, get_next_image_info(0, NULL, &info));
	EXPECT_EQ(B_BAD_VALUE, get_next_image_info(0, &cookie, NULL));
	// Past the end the walk reports B_ERROR, and stays there.
	cookie = 0;
	while (get_next_image_info(0, &cookie, &info) == B_OK)
		;
	// Uses the cookie as the finished walk left it, so this is one more call past the end.
	EXPECT_EQ(B_ERROR, get_next_image_info(0, &cookie, &info));
}
