/*
 * Checks how BEntry and BDirectory name, classify and list what is on disk. The fixture builds a
 * small tree with a file, a directory and three symbolic links, and the tests compare the objects
 * with it. An entry may name something absent as long as its parent directory exists, and links
 * are followed on request. Errors from setting up an object stay with it and come back from later
 * calls.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

namespace {

class EntryTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// An empty path means that there is no directory to work in, so SetUp stops before
		// creating anything.
		ASSERT_FALSE(dir.Path().empty());
		std::ofstream(dir / "file") << "data";
		ASSERT_EQ(0, mkdir((dir / "sub").c_str(), 0755));
		// The link targets are relative, so they resolve from the directory holding the links,
		// whatever the working directory is.
		ASSERT_EQ(0, symlink("file", (dir / "link").c_str()));
		ASSERT_EQ(0, symlink("sub", (dir / "dirlink").c_str()));
		ASSERT_EQ(0, symlink("nowhere", (dir / "dangling").c_str()));
	}

	TempDir dir;
};

// On failure this returns a text that matches none of the expected names, so the caller's
// comparison fails and shows it.
std::string name_of(const BEntry& entry)
{
	char name[B_FILE_NAME_LENGTH];
	if (entry.GetName(name) != B_OK)
		return "(error)";
	return name;
}

// The result is a copy, since the BPath ends with this function.
std::string path_of(const BEntry& entry)
{
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return "(error)";
	return path.Path();
}

}  // namespace

TEST_F(EntryTest, KindsOfEntries)
{
	// One row per combination of name and traverse flag; resolvedName is what the entry must call
	// itself afterwards.
	struct Case {
		const char* name;
		bool traverse;
		bool file, directory, link;
		const char* resolvedName;
	};
	const Case cases[] = {
		{"file", false, true, false, false, "file"},
		{"sub", false, false, true, false, "sub"},
		// Not traversed, a link is an entry of its own.
		{"link", false, false, false, true, "link"},
		{"dirlink", false, false, false, true, "dirlink"},
		{"dangling", false, false, false, true, "dangling"},
		// Traversed, the entry is what the link points to.
		{"link", true, true, false, false, "file"},
		{"dirlink", true, false, true, false, "sub"},
	};
	for (const Case& c : cases) {
		BEntry entry((dir / c.name).c_str(), c.traverse);
		ASSERT_EQ(B_OK, entry.InitCheck()) << c.name;
		EXPECT_TRUE(entry.Exists()) << c.name;
		EXPECT_EQ(c.file, entry.IsFile()) << c.name << " traverse " << c.traverse;
		EXPECT_EQ(c.directory, entry.IsDirectory()) << c.name << " traverse " << c.traverse;
		EXPECT_EQ(c.link, entry.IsSymLink()) << c.name << " traverse " << c.traverse;
		EXPECT_EQ(c.resolvedName, name_of(entry));
	}
}

TEST_F(EntryTest, EntriesThatDoNotExist)
{
	// The parent directory exists, so the entry is valid though nothing is there, and it still
	// knows its name and path. With a missing parent, as in the next case, setting it up fails.
	BEntry absent((dir / "absent").c_str());
	EXPECT_EQ(B_OK, absent.InitCheck());
	EXPECT_FALSE(absent.Exists());
	EXPECT_FALSE(absent.IsFile());
	EXPECT_FALSE(absent.IsDirectory());
	EXPECT_EQ("absent", name_of(absent));
	EXPECT_EQ(dir / "absent", path_of(absent));

	BEntry orphan((dir / "no/such/place").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());
	BEntry underFile((dir / "file/inside").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, underFile.InitCheck());
	// Following a link whose target is missing fails, whereas the same link is a valid entry when
	// not traversed.
	BEntry dangling((dir / "dangling").c_str(), true);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, dangling.InitCheck());

	BEntry unset;
	char name[B_FILE_NAME_LENGTH];
	BPath path;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(B_NO_INIT, unset.GetName(name));
	EXPECT_EQ(B_NO_INIT, unset.GetPath(&path));
	EXPECT_FALSE(unset.Exists());
	EXPECT_EQ(B_BAD_VALUE, unset.SetTo(NULL));
	EXPECT_EQ(B_BAD_VALUE, unset.SetTo(""));
}

TEST_F(EntryTest, PathsAreAbsoluteWithoutTrailingSlash)
{
	BEntry withSlash((dir / "sub/").c_str());
	ASSERT_EQ(B_OK, withSlash.InitCheck());
	EXPECT_EQ("sub", name_of(withSlash));
	EXPECT_EQ(dir / "sub", path_of(withSlash));

	char* cwd = getcwd(NULL, 0);
	ASSERT_NE(nullptr, cwd);
	// The entry is made from a relative path inside the directory and checked after changing back,
	// so it must have fixed its location when it was set.
	ASSERT_EQ(0, chdir(dir.Path().c_str()));
	BEntry relative("sub");
	ASSERT_EQ(0, chdir(cwd));
	// getcwd allocated the buffer because it was given NULL, so it is freed here.
	free(cwd);
	ASSERT_EQ(B_OK, relative.InitCheck());
	EXPECT_EQ(dir / "sub", path_of(relative));
	EXPECT_TRUE(relative.IsDirectory());
}

TEST_F(EntryTest, DirectoryListsEveryEntryOnce)
{
	BDirectory directory(dir.Path().c_str());
	ASSERT_EQ(B_OK, directory.InitCheck());
	const std::set<std::string> expected{"file", "sub", "link", "dirlink", "dangling"};

	// The second round repeats the listing after Rewind and must find the same names.
	for (int round = 0; round < 2; round++) {
		std::set<std::string> seen;
		BEntry entry;
		status_t status;
		while ((status = directory.GetNextEntry(&entry)) == B_OK) {
			std::string name = name_of(entry);
			// insert reports false for a name already seen, which catches duplicates that the set
			// comparison below would hide.
			EXPECT_TRUE(seen.insert(name).second) << name;
			EXPECT_EQ(dir / name, path_of(entry));
			// Listing does not follow links.
			EXPECT_EQ(name == "link" || name == "dirlink" || name == "dangling",
				entry.IsSymLink()) << name;
		}
		EXPECT_EQ(B_ENTRY_NOT_FOUND, status);
		// Reaching the end also resets the entry, so it no longer refers to the last item, and
		// asking again gives the same end code.
		EXPECT_EQ(B_NO_INIT, entry.InitCheck());
		EXPECT_EQ(B_ENTRY_NOT_FOUND, directory.GetNextEntry(&entry));
		EXPECT_EQ(expected, seen) << "round " << round;
		ASSERT_EQ(B_OK, directory.Rewind());
	}
}

TEST_F(EntryTest, DirectoryFromAnEntry)
{
	std::ofstream(dir / "sub/inner") << "x";
	BEntry entry((dir / "sub").c_str());
	BDirectory sub(&entry);
	ASSERT_EQ(B_OK, sub.InitCheck());
	BEntry inner;
	// The directory holds a single file, so the listing order does not matter here.
	ASSERT_EQ(B_OK, sub.GetNextEntry(&inner));
	EXPECT_EQ("inner", name_of(inner));
	EXPECT_TRUE(inner.IsFile());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, sub.GetNextEntry(&inner));

	BEntry unset;
	// The directory takes over the error of the entry it was made from.
	BDirectory fromUnset(&unset);
	EXPECT_EQ(B_NO_INIT, fromUnset.InitCheck());
	// The cast picks the constructor taking an entry; a bare NULL could also mean a path.
	BDirectory fromNull(static_cast<const BEntry*>(NULL));
	EXPECT_EQ(B_BAD_VALUE, fromNull.InitCheck());
}

TEST_F(EntryTest, DirectoryFailures)
{
	struct Case {
		std::string path;
		status_t expected;
	};
	const Case cases[] = {
		{dir / "file", B_NOT_A_DIRECTORY},
		{dir / "absent", B_ENTRY_NOT_FOUND},
		{dir / "dangling", B_ENTRY_NOT_FOUND},
		{"", B_BAD_VALUE},
	};
	// A directory that failed to open keeps its specific error, so listing and rewinding report
	// the same code as InitCheck.
	for (const Case& c : cases) {
		BDirectory directory(c.path.c_str());
		EXPECT_EQ(c.expected, directory.InitCheck()) << c.path;
		BEntry entry;
		EXPECT_EQ(c.expected, directory.GetNextEntry(&entry)) << c.path;
		EXPECT_EQ(c.expected, directory.Rewind()) << c.path;
	}
	BDirectory unset;
	BEntry entry;
	EXPECT_EQ(B_NO_INIT, unset.GetNextEntry(&entry));
	// The directory is valid this time, so the error comes from the missing output entry alone.
	BDirectory directory(dir.Path().c_str());
	EXPECT_EQ(B_BAD_VALUE, directory.GetNextEntry(NULL));
}
