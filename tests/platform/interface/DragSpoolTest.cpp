// The spool where dragged messages wait for their drop: only a directory of the user's own
// is used, and whatever else lies there is refused without hanging.
#include "DragSpoolPrivate.h"

#include <Errors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace BPrivate;

// Each test works in a temporary directory of its own and points XDG_RUNTIME_DIR into it. The
// variable belongs to the whole process, so its old state is saved first and put back at the end.
class DragSpoolTest : public testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/drag-spool-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
		const char* runtime = getenv("XDG_RUNTIME_DIR");
		// The value is copied because setenv() may invalidate what getenv() returned, and the flag
		// tells a variable that was unset from one that was empty.
		fHadRuntime = runtime != nullptr;
		if (fHadRuntime)
			fRuntime = runtime;
	}

	void TearDown() override
	{
		if (fHadRuntime)
			setenv("XDG_RUNTIME_DIR", fRuntime.c_str(), 1);
		else
			unsetenv("XDG_RUNTIME_DIR");
		fs::remove_all(fRoot);
	}

	// A runtime directory of the given mode, made the one the spool looks in.
	std::string UseRuntime(const char* name, mode_t mode)
	{
		std::string path = (fRoot / name).string();
		EXPECT_EQ(0, mkdir(path.c_str(), 0700));
		// mkdir() takes the umask off its mode; chmod() sets exactly the bits the test asks for.
		EXPECT_EQ(0, chmod(path.c_str(), mode));
		setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
		return path;
	}

	fs::path fRoot;
	bool fHadRuntime = false;
	std::string fRuntime;
};

TEST_F(DragSpoolTest, OnlyADirectoryOfTheUsersOwnWithMode0700Passes)
{
	fs::path own = fRoot / "own";
	fs::path open = fRoot / "open";
	fs::path link = fRoot / "link";
	fs::path file = fRoot / "file";
	ASSERT_EQ(0, mkdir(own.c_str(), 0700));
	ASSERT_EQ(0, mkdir(open.c_str(), 0700));
	ASSERT_EQ(0, chmod(open.c_str(), 0755));
	fs::create_directory_symlink(own, link);
	std::ofstream(file) << "x";

	struct Case {
		fs::path path;
		uid_t owner;
		status_t status;
		const char* reason;
	};
	const uid_t me = getuid();
	// Without root a file cannot be given away, so the foreign owner is played by expecting uid me
	// + 1. The link leads to `own`, which passes by itself, so its refusal shows that links are
	// not followed.
	const Case cases[] = {
		{own, me, B_OK, ""},
		{own, me + 1, B_NOT_ALLOWED, "belongs to another user"},
		{open, me, B_NOT_ALLOWED, "has mode 0755, not 0700"},
		{link, me, B_NOT_ALLOWED, "is a symbolic link"},
		{file, me, B_NOT_ALLOWED, "is not a directory"},
		{fRoot / "missing", me, B_ENTRY_NOT_FOUND, "cannot be looked at (B_ENTRY_NOT_FOUND)"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path.string());
		std::string why;
		EXPECT_EQ(c.status, CheckPrivateDirectory(c.path.string(), c.owner, &why));
		if (c.status != B_OK) {
			EXPECT_NE(std::string::npos, why.find(c.path.string() + " " + c.reason)) << why;
		}
	}
}

TEST_F(DragSpoolTest, PrefersTheRuntimeDirectoryAndRefusesOneThatIsNotPrivate)
{
	std::string runtime = UseRuntime("runtime", 0700);
	std::string directory;
	std::string why;
	ASSERT_EQ(B_OK, DragSpoolDirectory(&directory, &why)) << why;
	// The test made just the runtime directory; the spool below it comes from the call itself.
	EXPECT_EQ(runtime + "/morphodrome-drags", directory);
	struct stat st;
	ASSERT_EQ(0, lstat(directory.c_str(), &st));
	// 07777 drops the file type but keeps the setuid, setgid and sticky bits, so these must be
	// clear too.
	EXPECT_EQ(0700u, st.st_mode & 07777);

	// The spool inside loosened by someone: not used, and the reason says which.
	ASSERT_EQ(0, chmod(directory.c_str(), 0777));
	EXPECT_EQ(B_NOT_ALLOWED, DragSpoolDirectory(&directory, &why));
	EXPECT_NE(std::string::npos, why.find("morphodrome-drags has mode 0777")) << why;

	std::string shared = UseRuntime("shared", 0755);
	EXPECT_EQ(B_NOT_ALLOWED, DragSpoolDirectory(&directory, &why));
	EXPECT_EQ("the drag spool is not used: " + shared + " has mode 0755, not 0700", why);
	std::string token;
	EXPECT_NE(B_OK, SpoolDrag("abc", 3, &token, &why));
	// The refusal comes before anything is created inside the shared directory.
	EXPECT_FALSE(fs::exists(shared + "/morphodrome-drags"));
}

TEST_F(DragSpoolTest, SpooledBytesAreReadOnceAndAnythingElseIsRefusedWithoutBlocking)
{
	UseRuntime("runtime", 0700);
	std::string token;
	std::string why;
	ASSERT_EQ(B_OK, SpoolDrag("flattened", 9, &token, &why)) << why;
	EXPECT_TRUE(IsDragToken(token)) << token;
	std::string directory;
	ASSERT_EQ(B_OK, DragSpoolDirectory(&directory, &why));
	struct stat st;
	ASSERT_EQ(0, stat((directory + "/" + token).c_str(), &st));
	EXPECT_EQ(0600u, st.st_mode & 07777);

	std::vector<char> bytes;
	ASSERT_EQ(B_OK, UnspoolDrag(token, 1024, &bytes, &why)) << why;
	EXPECT_EQ("flattened", std::string(bytes.begin(), bytes.end()));
	EXPECT_FALSE(fs::exists(directory + "/" + token));

	// Names of 32 letters `a`, `b` or `c` have the form of a token, so these three get as far as
	// the files. Opening a FIFO for reading normally waits for a writer, and there is none here: a
	// blocking open would hang the test.
	const std::string fifo(32, 'a');
	ASSERT_EQ(0, mkfifo((directory + "/" + fifo).c_str(), 0600));
	const std::string large(32, 'b');
	std::ofstream(directory + "/" + large) << std::string(2000, 'x');
	const std::string target(32, 'c');
	std::ofstream(fRoot / "elsewhere") << "secret";
	fs::create_symlink(fRoot / "elsewhere", directory + "/" + target);

	struct Case {
		std::string token;
		status_t status;
		const char* reason;
	};
	const Case cases[] = {
		{token, B_ENTRY_NOT_FOUND, "the dragged data is not in the spool (B_ENTRY_NOT_FOUND)"},
		{fifo, B_NOT_ALLOWED, "the spooled data is not the user's own regular file"},
		{large, B_BAD_DATA, "the spooled data is larger than 1024 bytes"},
		{target, B_LINK_LIMIT, "the dragged data is not in the spool (B_LINK_LIMIT)"},
		{"../../elsewhere", B_BAD_VALUE, "the drag named no spooled data"},
		{std::string(32, 'A'), B_BAD_VALUE, "the drag named no spooled data"},
	};
	// `bytes` still holds "flattened" when the first case runs, so a refusal must also empty the
	// caller's buffer.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.token);
		EXPECT_EQ(c.status, UnspoolDrag(c.token, 1024, &bytes, &why));
		EXPECT_EQ(c.reason, why);
		EXPECT_TRUE(bytes.empty());
	}
	// Two cases lead here: the link, and "../../elsewhere", which climbs from the spool through
	// the runtime directory to fRoot. Neither may remove the file.
	EXPECT_TRUE(fs::exists(fRoot / "elsewhere"));
}

}
