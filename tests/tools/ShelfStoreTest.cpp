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

// Gives each test a new, empty directory of its own and removes it afterwards with all it holds,
// so that file names and numbering in one test can't depend on another.
class ShelfStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A writable array, because mkdtemp puts the chosen name in place of the six X's. If that
		// fails, the assertion keeps the test body from running without a directory.
		char pattern[] = "/tmp/shelf-store-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
	}
	void TearDown() override { fs::remove_all(fRoot); }

	fs::path fRoot;
};

// The name is the archive's only field and tells the stored files apart when they are read back.
BMessage archive_named(const char* name)
{
	BMessage archive('test');
	archive.AddString("name", name);
	return archive;
}

// Bytes that aren't a flattened message give a text that no test uses as a name, so a comparison
// then fails with a readable reason. A message that does unflatten must hold a name, as those from
// archive_named do.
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
		// The block ends this store before the next one is made, so the second has only the files
		// on disk to go by, as a new run would.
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

	// One name is wholly different. The other begins like a replicant's file but ends in a letter
	// after the digits. Neither may appear in the list.
	std::ofstream(fRoot / "notes.txt") << "not ours";
	std::ofstream(fRoot / "replicant-12x") << "not ours";

	// The list must follow the order of first writing: the second file keeps its place although it
	// was rewritten after the third was made.
	std::vector<std::string> files = store.List();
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
	// The first and third keep their paths; removing the middle one renumbers nothing.
	EXPECT_EQ((std::vector<std::string>{first, third}), store.List());
	EXPECT_EQ(B_OK, store.Remove(second));
}

TEST_F(ShelfStoreTest, TwoShelvesOnOneDirectoryNeverTakeEachOthersFile)
{
	// Both stores are opened before either writes, so a number settled at opening would be the
	// same for both. The second write has to notice the file that the first has made since.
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
	// A store can read a path it didn't write itself, so each file is checked through the same
	// one.
	ASSERT_EQ(B_OK, one.Read(theirs, &bytes, &why));
	EXPECT_EQ("theirs", name_in(bytes));
}

// One shelf to a store, held by another process until it ends, however it ends.
TEST_F(ShelfStoreTest, ClaimIsHeldByOneProcessAtATime)
{
	// The pipe makes the parent wait until the child has tried for its claim. Without it the
	// parent might claim first and the test would depend on timing.
	int ready[2];
	ASSERT_EQ(0, pipe(ready));
	pid_t child = fork();
	ASSERT_NE(-1, child);
	// The child only reports a letter and leaves the judging to the parent, since a failed
	// expectation in the child wouldn't reach the parent's results. It leaves through _exit, which
	// skips the exit handlers and buffered output it shares with the parent by the fork.
	if (child == 0) {
		StoreClaim claim(fRoot.string());
		char status = claim.InitCheck() == B_OK ? 'y' : 'n';
		if (write(ready[1], &status, 1) != 1)
			_exit(1);
		// Keeps the claim object alive, and with it the claim, until the parent's signal ends the
		// process.
		pause();
		_exit(0);
	}
	// With the parent's writing end closed, a child that dies early makes the read return 0
	// instead of waiting for ever.
	close(ready[1]);
	char status = 0;
	ASSERT_EQ(1, read(ready[0], &status, 1));
	close(ready[0]);
	EXPECT_EQ('y', status);
	{
		StoreClaim second(fRoot.string());
		EXPECT_EQ(B_BUSY, second.InitCheck());
	}
	// SIGKILL can't be caught, so no destructor runs in the child. The claim has to go with the
	// process itself.
	kill(child, SIGKILL);
	// Once the child has been waited for, its descriptors are closed; claiming sooner could still
	// find the store busy.
	ASSERT_EQ(child, waitpid(child, nullptr, 0));
	StoreClaim after(fRoot.string());
	EXPECT_EQ(B_OK, after.InitCheck());
	// The claim above is still in scope, so a second one is refused within the same process too.
	StoreClaim again(fRoot.string());
	EXPECT_EQ(B_BUSY, again.InitCheck());
}

TEST_F(ShelfStoreTest, ClaimNeverFollowsALink)
{
	fs::path elsewhere = fRoot / "elsewhere";
	std::ofstream(elsewhere) << "kept";
	// The link has the name of the claim's own file in the store. Opening through it could create
	// or truncate a file elsewhere, so the text in the target is checked as well as the failure.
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
		// The loop still writes a block when the count equals the limit, so the file ends just
		// beyond it: with 1048576 bytes and blocks of 4096 that is 257 blocks, or 1052672 bytes.
		std::ofstream out(large, std::ios::binary);
		std::string block(4096, 'x');
		for (size_t written = 0; written <= kMaxReplicantArchiveSize; written += block.size())
			out << block;
	}
	// The target is an ordinary, readable file, so the link itself is the only ground for refusing
	// it.
	fs::path target = fRoot / "elsewhere";
	std::ofstream(target) << "x";
	fs::path link = fRoot / "replicant-0002";
	fs::create_symlink(target, link);
	fs::path directory = fRoot / "replicant-0003";
	fs::create_directory(directory);
	fs::path fifo = fRoot / "replicant-0004";
	// Nobody ever opens this FIFO for writing, so a plain blocking open for reading would wait
	// here without end.
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	fs::path unreadable = fRoot / "replicant-0005";
	std::ofstream(unreadable) << "x";
	chmod(unreadable.c_str(), 0);
	// Root may open a file whatever its mode, so the case that expects a permission error is
	// skipped for it.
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
		// The vector starts with three bytes, so finding it empty shows that a failed read clears
		// what the caller passed in.
		std::vector<char> bytes(3, 'x');
		std::string why;
		EXPECT_EQ(c.status, store.Read(c.path.string(), &bytes, &why));
		EXPECT_EQ(c.why, why);
		EXPECT_TRUE(bytes.empty());
	}
	// Cancels the alarm, which would otherwise end the whole test program during a later test.
	alarm(0);
}

TEST_F(ShelfStoreTest, KeepsTheWindowsFrameAndRefusesOneNoWindowCanTake)
{
	ShelfStore store(fRoot.string());
	BRect frame;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.ReadWindowFrame(&frame));
	ASSERT_EQ(B_OK, store.WriteWindowFrame(BRect(120, 80, 719, 479)));
	// A second store does the reading, so the frame must come from the file and not from the
	// memory of the one that wrote it.
	ASSERT_EQ(B_OK, ShelfStore(fRoot.string()).ReadWindowFrame(&frame));
	EXPECT_EQ(BRect(120, 80, 719, 479), frame);
	// The frame file is not taken for a replicant.
	EXPECT_TRUE(store.List().empty());

	// One frame each with a right edge that is not a number, an infinite left edge, a width of a
	// thousand million, and edges the wrong way round.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	const BRect bad[] = {BRect(0, 0, nan, 100), BRect(-inf, 0, 10, 10), BRect(0, 0, 1e9, 100),
		BRect(50, 50, 10, 10)};
	for (const BRect& stored : bad) {
		BMessage message('shlf');
		message.AddRect("frame", stored);
		std::vector<char> bytes(message.FlattenedSize());
		ASSERT_EQ(B_OK, message.Flatten(bytes.data(), bytes.size()));
		// The stream is a temporary that closes at the end of the statement, so all the bytes are
		// in the file before it is read.
		std::ofstream(fRoot / "window", std::ios::binary | std::ios::trunc)
			.write(bytes.data(), bytes.size());
		// A known frame, to show that a refused one leaves the caller's value alone.
		frame = BRect(1, 2, 3, 4);
		EXPECT_EQ(B_BAD_DATA, store.ReadWindowFrame(&frame)) << stored.left << " " << stored.right;
		EXPECT_EQ(BRect(1, 2, 3, 4), frame);
	}
	std::ofstream(fRoot / "window", std::ios::trunc) << "garbage";
	EXPECT_NE(B_OK, store.ReadWindowFrame(&frame));
}

namespace {

// A file that can't be opened gives an empty string, the same as an empty file.
std::string file_bytes(const fs::path& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces the file's whole contents and closes it before returning, as another program would have
// done by the time the store looks.
void put_bytes(const fs::path& path, const std::string& bytes)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The buffer has exactly the flattened size. The check is an EXPECT because gtest's ASSERT can't
// be used in a function that returns a value.
std::string flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(B_OK, message.Flatten(bytes.data(), bytes.size()));
	return bytes;
}

}  // namespace

// At quit a replicant's file is written again only when the replicant changed since this
// shelf wrote it, or when the file holds no archive any more: whatever another program put
// there meanwhile stays otherwise, and with no other writer the file is as it always was.
TEST_F(ShelfStoreTest, AtQuitAReplicantsFileChangesOnlyWhenTheReplicantDid)
{
	// What happens to the file between the store's own write and the one at quit.
	enum class Other { kNothing, kAnotherArchive, kRemoved, kDamaged };
	const struct {
		const char* name;
		Other other;
		bool changed;
		const char* expected;	// the name in the file afterwards
	} cases[] = {
		{"nothing else wrote", Other::kNothing, false, "clock"},
		{"another program's archive stays", Other::kAnotherArchive, false, "theirs"},
		{"a changed replicant wins", Other::kAnotherArchive, true, "clock, changed"},
		{"a removed file comes back", Other::kRemoved, false, "clock"},
		{"a damaged file is mended", Other::kDamaged, false, "clock"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Emptied for each case, so that no file of an earlier case affects numbering or contents.
		fs::remove_all(fRoot);
		fs::create_directory(fRoot);
		ShelfStore store(fRoot.string());
		std::string path;
		// The same store must do this write and the one at quit, because the comparison is with
		// what this store wrote. The bytes are kept to check that an undisturbed file comes out
		// identical.
		ASSERT_EQ(B_OK, store.Write(archive_named("clock"), &path));
		const std::string written = file_bytes(path);
		switch (c.other) {
			case Other::kNothing:
				break;
			case Other::kAnotherArchive:
				put_bytes(path, flattened(archive_named("theirs")));
				break;
			case Other::kRemoved:
				fs::remove(path);
				break;
			case Other::kDamaged:
				put_bytes(path, "garbage");
				break;
		}
		// WriteAtQuit may set the path, so it gets a copy. Even a file that was removed must come
		// back under its old name.
		std::string atQuit = path;
		EXPECT_EQ(B_OK, store.WriteAtQuit(archive_named(c.changed ? "clock, changed" : "clock"),
			&atQuit));
		EXPECT_EQ(atQuit, path);
		std::vector<char> bytes;
		std::string why;
		ASSERT_EQ(B_OK, store.Read(path, &bytes, &why)) << why;
		EXPECT_EQ(name_in(bytes), c.expected);
		if (c.other == Other::kNothing) {
			EXPECT_EQ(file_bytes(path), written);
		}
	}
}

// At quit the window's frame goes into the file as it is by then: another program's frame
// stays unless the window's changed since the start, the file's other values stay, and with
// no other writer the file holds what it always held.
TEST_F(ShelfStoreTest, AtQuitTheWindowsFrameKeepsWhatAnotherProgramStored)
{
	// The first is the frame at the start, the second where the window may be at quit, and the
	// third what another program stored. They have the same size and differ in position, so a
	// mix-up shows.
	const BRect loaded(100, 100, 579, 399);
	const BRect moved(300, 200, 779, 499);
	const BRect theirs(10, 20, 489, 319);
	enum class File { kAsWritten, kTheirs, kTheirsWithMore, kUnusableFrame, kGarbage, kNone };
	const struct {
		const char* name;
		File file;
		BRect now;
		BRect expected;
		bool keepsMore;
	} cases[] = {
		{"nothing else wrote", File::kAsWritten, loaded, loaded, false},
		{"nothing else wrote, moved", File::kAsWritten, moved, moved, false},
		{"another program's frame stays", File::kTheirs, loaded, theirs, false},
		{"a moved window wins", File::kTheirs, moved, moved, false},
		{"another program's other values stay", File::kTheirsWithMore, loaded, theirs, true},
		{"the same when the window moved", File::kTheirsWithMore, moved, moved, true},
		{"a frame no window can take", File::kUnusableFrame, loaded, loaded, true},
		{"no window's message", File::kGarbage, loaded, loaded, false},
		{"no file", File::kNone, loaded, loaded, false},
	};
	// A store of its own for comparison. It lies inside the test's directory but has a separate
	// window file.
	const fs::path reference = fRoot / "reference";
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove_all(reference);
		fs::create_directories(reference);
		ShelfStore store(fRoot.string());
		// The directory isn't emptied between cases, so this puts the starting frame back. The
		// cases where something else happened then overwrite or remove the file.
		ASSERT_EQ(B_OK, store.WriteWindowFrame(loaded));
		BMessage message('shlf');
		switch (c.file) {
			case File::kAsWritten:
				break;
			case File::kTheirs:
			case File::kTheirsWithMore:
			case File::kUnusableFrame:
				message.AddRect("frame", c.file == File::kUnusableFrame
					? BRect(0, 0, 1e9, 100) : theirs);
				// The extra value goes in with the unusable frame as well: that frame must be
				// replaced while the value beside it survives.
				if (c.file != File::kTheirs)
					message.AddString("more", "kept");
				put_bytes(fRoot / "window", flattened(message));
				break;
			case File::kGarbage:
				put_bytes(fRoot / "window", "garbage");
				break;
			case File::kNone:
				fs::remove(fRoot / "window");
				break;
		}
		// The first frame is the one from the start and the second the present one; when they are
		// equal the window counts as unmoved.
		ASSERT_EQ(B_OK, store.WriteWindowFrameAtQuit(loaded, c.now));
		BRect frame;
		ASSERT_EQ(B_OK, store.ReadWindowFrame(&frame));
		EXPECT_EQ(frame, c.expected);
		BMessage read;
		// ReadWindowFrame gives only the frame, so the file is unflattened here to look for the
		// other value.
		std::string bytes = file_bytes(fRoot / "window");
		ASSERT_EQ(B_OK, read.Unflatten(bytes.data(), bytes.size()));
		EXPECT_EQ(read.FindString("more") != nullptr, c.keepsMore);
		// With nothing extra to keep, the file must equal, byte for byte, one written directly
		// with the expected frame, so stray fields would show too.
		if (!c.keepsMore) {
			// What writing the frame alone leaves, as the quit always did.
			ASSERT_EQ(B_OK, ShelfStore(reference.string()).WriteWindowFrame(c.expected));
			EXPECT_EQ(bytes, file_bytes(reference / "window"));
		}
	}
}
