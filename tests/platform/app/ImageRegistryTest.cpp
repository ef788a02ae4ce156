// Registry entries as installs write them, and the order hosts search registries in.
#include <Errors.h>
#include <ImageRegistry.h>

#include "ScopedVariables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The capitals are deliberate input: WriteEntry names its file in lower case, so a lookup succeeds
// only if it folds the signature's case.
const char kSignature[] = "application/x-vnd.Test-Image";

class ImageRegistryTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "registry-XXXXXX").string();
		// mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the path of
		// the new directory.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		fs::create_directories(fRoot / "application");
	}

	void TearDown() override { fs::remove_all(fRoot); }

	void WriteEntry(const std::string& content)
	{
		// The temporary stream closes at the end of the statement, so the entry is on disk before
		// the lookup. Opening it replaces the previous case's content, and binary mode keeps the
		// bytes as given.
		std::ofstream(fRoot / "application" / "x-vnd.test-image", std::ios::binary) << content;
	}

	fs::path fRoot;
};

}  // namespace

TEST_F(ImageRegistryTest, EntriesNameTheImageAbsolutelyOrFromTheirOwnDirectory)
{
	// A relative entry is expected to be appended to this directory as it stands, with its ".."
	// parts unresolved.
	const std::string directory = (fRoot / "application").string() + "/";
	struct Case {
		std::string content;
		status_t status;
		std::string path;
	};
	// The first line alone counts, with or without its newline. An empty line, a NUL byte within
	// the name and a path longer than PATH_MAX are bad data. The explicit length 13 keeps the text
	// after the NUL: 3 + 1 + 8 + 1 bytes.
	const Case cases[] = {
		{"/opt/clock/lib/libclock.so\n", B_OK, "/opt/clock/lib/libclock.so"},
		{"/opt/clock/lib/libclock.so", B_OK, "/opt/clock/lib/libclock.so"},
		{"../../../libclock.so\n", B_OK, directory + "../../../libclock.so"},
		{"libclock.so\nsecond line\n", B_OK, directory + "libclock.so"},
		{"\n", B_BAD_DATA, ""},
		{"", B_BAD_DATA, ""},
		{std::string("lib\0clock.so\n", 13), B_BAD_DATA, ""},
		{std::string(PATH_MAX + 10, 'a'), B_BAD_DATA, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.content.substr(0, 40));
		WriteEntry(c.content);
		std::string path;
		EXPECT_EQ(BPrivate::FindImageInRegistry(fRoot.c_str(), kSignature, &path), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(path, c.path);
		}
	}
	std::string path;
	// A registry that does not exist reads as having no entry, whereas a signature without a slash
	// is refused as a bad value.
	EXPECT_EQ(BPrivate::FindImageInRegistry((fRoot / "none").c_str(), kSignature, &path),
		B_NAME_NOT_FOUND);
	EXPECT_EQ(BPrivate::FindImageInRegistry(fRoot.c_str(), "no-slash", &path), B_BAD_VALUE);
}

// Linked into this test, the platform's own registry lies beside the test program.
TEST_F(ImageRegistryTest, TheInstallationsOwnRegistryComesRightAfterTheVariable)
{
	const std::string own = fs::read_symlink("/proc/self/exe").parent_path() / "image-registry";
	EXPECT_EQ(BPrivate::InstalledImageRegistry(), own);

	const std::string data = (fRoot / "data").string();
	// "relative" is missing from the expected list: a directory in the variable that is not
	// absolute is passed over.
	ScopedVariables variables({{"MORPHODROME_IMAGE_REGISTRY", "/first:relative:/second"},
		{"XDG_DATA_HOME", data.c_str()}, {"XDG_DATA_DIRS", "/usr/share:/opt/share"}});
	const std::vector<std::string> expected = {"/first", "/second", own,
		data + "/morphodrome/images", "/usr/share/morphodrome/images",
		"/opt/share/morphodrome/images"};
	EXPECT_EQ(BPrivate::ImageRegistryDirectories(), expected);

	// The first entry found decides: the variable's before the user's.
	WriteEntry("/from/the/variable.so\n");
	// This entry lies in the user's registry, below "user". WriteEntry has put its own below
	// fRoot, which the variable names next.
	ASSERT_EQ(BPrivate::RegisterImage((fRoot / "user" / "morphodrome" / "images").c_str(),
		kSignature, "/from/the/user.so"), B_OK);
	ScopedVariables first({{"MORPHODROME_IMAGE_REGISTRY", fRoot.c_str()},
		{"XDG_DATA_HOME", (fRoot / "user").c_str()}});
	std::string path;
	ASSERT_EQ(BPrivate::FindImageForSignature(kSignature, &path), B_OK);
	EXPECT_EQ(path, "/from/the/variable.so");
	// Without the variable the search goes on to the user's entry. The installation's registry
	// comes before it and must hold nothing for this signature.
	ScopedVariables none({{"MORPHODROME_IMAGE_REGISTRY", nullptr}});
	ASSERT_EQ(BPrivate::FindImageForSignature(kSignature, &path), B_OK);
	EXPECT_EQ(path, "/from/the/user.so");
}
