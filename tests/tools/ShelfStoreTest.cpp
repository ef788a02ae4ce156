// The shelf's store of replicant archives and of its window's frame on disk.
#include "ReplicantLoader.h"
#include "ShelfStore.h"
#include "StoreClaim.h"

#include <Errors.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, so the numbers and files one test leaves cannot
// change what another sees.
class ShelfStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp replaces the X's in place, which needs a writable array and not a pointer to a
		// literal.
		char pattern[] = "/tmp/shelf-store-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
	}
	void TearDown() override { fs::remove_all(fRoot); }

	fs::path fRoot;
};

BMessage archive_named(const char* name)
{
	BMessage archive('test');
	archive.AddString("name", name);
	return archive;
}

// Bytes that are no message give a marker instead of a failure here, so the caller's comparison
// shows the damage as a wrong name.
std::string name_in(const std::vector<char>& bytes)
{
	BMessage read;
	if (read.Unflatten(bytes.data(), bytes.size()) != B_OK)
		return "(damaged)";
	return read.FindString("name");
}

}  // namespace

TEST_F(ShelfStoreTest, KeepsArchivesInTheOrderTheyCameAcrossRuns)
{
	std::string first;
	std::string second;
	{
		// The first store ends with this block, so the one made after it can learn the next number
		// only from the files on disk.
		ShelfStore store(fRoot.string());
		ASSERT_EQ(B_OK, store.Write(archive_named("one"), &first));
		ASSERT_EQ(B_OK, store.Write(archive_named("two"), &second));
	}
	// Another run goes on numbering after the files it finds.
	ShelfStore store(fRoot.string());
	std::string third;
	ASSERT_EQ(B_OK, store.Write(archive_named("three"), &third));
	// Rewriting a stored replicant replaces its file.
	ASSERT_EQ(B_OK, store.Write(archive_named("two again"), &second));

	std::ofstream(fRoot / "notes.txt") << "not ours";
	// This name begins as an archive's does but has a letter after its digits; matching the prefix
	// alone would list it.
	std::ofstream(fRoot / "replicant-12x") << "not ours";

	std::vector<std::string> files = store.List();
	// The rewritten second archive was saved last and yet stays in the middle, so the order does
	// not follow the time of writing.
	ASSERT_EQ((std::vector<std::string>{first, second, third}), files);
	const char* expected[] = {"one", "two again", "three"};
	for (size_t i = 0; i < files.size(); i++) {
		std::vector<char> bytes;
		std::string why;
		ASSERT_EQ(B_OK, store.Read(files[i], &bytes, &why)) << why;
		EXPECT_EQ(expected[i], name_in(bytes));
	}
	// Nothing is left of the writing.
	for (const auto& entry : fs::directory_iterator(fRoot))
		EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();

	// A removed replicant is gone from the list, and removing it again is no failure.
	ASSERT_EQ(B_OK, store.Remove(second));
	EXPECT_EQ((std::vector<std::string>{first, third}), store.List());
	EXPECT_EQ(B_OK, store.Remove(second));
}

TEST_F(ShelfStoreTest, TwoShelvesOnOneDirectoryNeverTakeEachOthersFile)
{
	// Both stores exist before either writes. A store that relied only on the files it found when
	// it was made would choose the same name in both, and the later write would replace the
	// earlier archive.
	ShelfStore one(fRoot.string());
	ShelfStore other(fRoot.string());
	std::string mine;
	std::string theirs;
	ASSERT_EQ(B_OK, one.Write(archive_named("mine"), &mine));
	ASSERT_EQ(B_OK, other.Write(archive_named("theirs"), &theirs));
	EXPECT_NE(mine, theirs);
	std::vector<char> bytes;
	std::string why;
	ASSERT_EQ(B_OK, one.Read(mine, &bytes, &why));
	EXPECT_EQ("mine", name_in(bytes));
	// A store also reads files that another store wrote, not just its own.
	ASSERT_EQ(B_OK, one.Read(theirs, &bytes, &why));
	EXPECT_EQ("theirs", name_in(bytes));
}

// One shelf to a store, held by another process until it ends, however it ends.
TEST_F(ShelfStoreTest, ClaimIsHeldByOneProcessAtATime)
{
	// The pipe tells the parent when the child has tried its claim; without it the parent could
	// get there first and take the store itself.
	int ready[2];
	ASSERT_EQ(0, pipe(ready));
	pid_t child = fork();
	ASSERT_NE(-1, child);
	if (child == 0) {
		StoreClaim claim(fRoot.string());
		char status = claim.InitCheck() == B_OK ? 'y' : 'n';
		if (write(ready[1], &status, 1) != 1)
			_exit(1);
		// The child has to stay alive here, since its claim lasts only as long as the object and
		// the process do.
		pause();
		_exit(0);
	}
	// With the parent's copy of the write end closed, a child that dies early makes the read
	// return 0 instead of blocking for ever.
	close(ready[1]);
	char status = 0;
	ASSERT_EQ(1, read(ready[0], &status, 1));
	close(ready[0]);
	EXPECT_EQ('y', status);
	{
		StoreClaim second(fRoot.string());
		EXPECT_EQ(B_BUSY, second.InitCheck());
	}
	// SIGKILL cannot be caught, so no destructor runs in the child: the claim has to lapse with
	// the process itself. Waiting for the child makes sure it has ended before the next claim is
	// tried.
	kill(child, SIGKILL);
	ASSERT_EQ(child, waitpid(child, nullptr, 0));
	StoreClaim after(fRoot.string());
	EXPECT_EQ(B_OK, after.InitCheck());
	// Two claims within one process exclude each other as well, while the first is still in scope.
	StoreClaim again(fRoot.string());
	EXPECT_EQ(B_BUSY, again.InitCheck());
}

TEST_F(ShelfStoreTest, ClaimNeverFollowsALink)
{
	fs::path elsewhere = fRoot / "elsewhere";
	std::ofstream(elsewhere) << "kept";
	// The link sits at the name the claim uses. Unchanged text in its target shows that the claim
	// neither emptied nor wrote the file behind it.
	fs::create_symlink(elsewhere, fRoot / "lock");
	StoreClaim claim(fRoot.string());
	EXPECT_NE(B_OK, claim.InitCheck());
	std::ifstream in(elsewhere);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ("kept", text);
}

// Whatever else lies in the store is refused with its reason, and nothing waits on it.
TEST_F(ShelfStoreTest, ReadsOnlyRegularFilesAndNeverBlocks)
{
	ShelfStore store(fRoot.string());
	fs::path large = fRoot / "replicant-0001";
	{
		std::ofstream out(large, std::ios::binary);
		std::string block(4096, 'x');
		// The loop runs once more when the size equals the limit, so the file always ends up above
		// it: with 1048576 bytes and blocks of 4096 it writes 257 blocks, 1052672 bytes.
		for (size_t written = 0; written <= kMaxReplicantArchiveSize; written += block.size())
			out << block;
	}
	fs::path target = fRoot / "elsewhere";
	std::ofstream(target) << "x";
	// The target exists and is a regular file, so the refusal comes from the link and not from
	// what it points to.
	fs::path link = fRoot / "replicant-0002";
	fs::create_symlink(target, link);
	fs::path directory = fRoot / "replicant-0003";
	fs::create_directory(directory);
	fs::path fifo = fRoot / "replicant-0004";
	// Nobody opens this FIFO for writing, so a plain blocking open for reading would wait without
	// end.
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	fs::path unreadable = fRoot / "replicant-0005";
	std::ofstream(unreadable) << "x";
	chmod(unreadable.c_str(), 0);
	// Root may open a file whatever its mode, so the case without permission is skipped for it.
	bool root = geteuid() == 0;

	struct Case {
		fs::path path;
		status_t status;
		const char* why;
	};
	const Case cases[] = {
		{large, B_BAD_DATA, "it is larger than 1048576 bytes"},
		{link, B_NOT_ALLOWED, "it is a symbolic link"},
		{directory, B_BAD_TYPE, "it is not a regular file"},
		{fifo, B_BAD_TYPE, "it is not a regular file"},
		{fRoot / "replicant-0006", B_ENTRY_NOT_FOUND, "it cannot be looked at (B_ENTRY_NOT_FOUND)"},
		{unreadable, B_PERMISSION_DENIED, "it cannot be opened (B_PERMISSION_DENIED)"},
	};
	// A read that waits on the FIFO ends the test here.
	alarm(30);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path.string());
		if (root && c.status == B_PERMISSION_DENIED)
			continue;
		// The buffer starts with three bytes, so finding it empty proves that a refused read
		// clears old content.
		std::vector<char> bytes(3, 'x');
		std::string why;
		EXPECT_EQ(c.status, store.Read(c.path.string(), &bytes, &why));
		EXPECT_EQ(c.why, why);
		EXPECT_TRUE(bytes.empty());
	}
	// A pending alarm would otherwise end a later test in the same process.
	alarm(0);
}

TEST_F(ShelfStoreTest, KeepsTheWindowsFrameAndRefusesOneNoWindowCanTake)
{
	ShelfStore store(fRoot.string());
	BRect frame;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.ReadWindowFrame(&frame));
	ASSERT_EQ(B_OK, store.WriteWindowFrame(BRect(120, 80, 719, 479)));
	// A fresh store reads the frame back, so it must come from the disk and not from the first
	// object's memory.
	ASSERT_EQ(B_OK, ShelfStore(fRoot.string()).ReadWindowFrame(&frame));
	EXPECT_EQ(BRect(120, 80, 719, 479), frame);
	// The frame file is not taken for a replicant.
	EXPECT_TRUE(store.List().empty());

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// In turn: an edge that is not a number, an infinite edge, a width of about 1e9, and a right
	// and bottom (10) that lie before the left and top (50).
	const BRect bad[] = {BRect(0, 0, nan, 100), BRect(-inf, 0, 10, 10), BRect(0, 0, 1e9, 100),
		BRect(50, 50, 10, 10)};
	for (const BRect& stored : bad) {
		BMessage message('shlf');
		message.AddRect("frame", stored);
		std::vector<char> bytes(message.FlattenedSize());
		ASSERT_EQ(B_OK, message.Flatten(bytes.data(), bytes.size()));
		// The temporary stream closes at the end of the statement, so the whole message is in the
		// file before it is read.
		std::ofstream(fRoot / "window", std::ios::binary | std::ios::trunc)
			.write(bytes.data(), bytes.size());
		// A known frame goes in first, to show that a refused read leaves the caller's rectangle
		// as it was.
		frame = BRect(1, 2, 3, 4);
		EXPECT_EQ(B_BAD_DATA, store.ReadWindowFrame(&frame)) << stored.left << " " << stored.right;
		EXPECT_EQ(BRect(1, 2, 3, 4), frame);
	}
	std::ofstream(fRoot / "window", std::ios::trunc) << "garbage";
	EXPECT_NE(B_OK, store.ReadWindowFrame(&frame));
}
