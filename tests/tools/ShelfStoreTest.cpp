// The shelf's store of replicant archives on disk.
#include "ReplicantLoader.h"
#include "ShelfStore.h"

#include <Errors.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ShelfStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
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

}  // namespace

TEST_F(ShelfStoreTest, KeepsArchivesInTheOrderTheyCameAcrossRuns)
{
	std::string first;
	std::string second;
	{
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
	std::ofstream(fRoot / "replicant-12x") << "not ours";

	std::vector<std::string> files = store.List();
	ASSERT_EQ((std::vector<std::string>{first, second, third}), files);
	const char* expected[] = {"one", "two again", "three"};
	for (size_t i = 0; i < files.size(); i++) {
		std::vector<char> bytes;
		ASSERT_EQ(B_OK, store.Read(files[i], &bytes));
		BMessage read;
		ASSERT_EQ(B_OK, read.Unflatten(bytes.data(), bytes.size()));
		EXPECT_STREQ(expected[i], read.FindString("name"));
	}
	EXPECT_FALSE(fs::exists(second + ".new"));
}

TEST_F(ShelfStoreTest, RefusesFilesItCannotTrust)
{
	ShelfStore store(fRoot.string());
	fs::path large = fRoot / "replicant-0001";
	{
		std::ofstream out(large, std::ios::binary);
		std::string block(4096, 'x');
		for (size_t written = 0; written <= kMaxReplicantArchiveSize; written += block.size())
			out << block;
	}
	std::vector<char> bytes;
	EXPECT_EQ(B_BAD_DATA, store.Read(large.string(), &bytes));

	fs::path target = fRoot / "elsewhere";
	std::ofstream(target) << "x";
	fs::path link = fRoot / "replicant-0002";
	fs::create_symlink(target, link);
	EXPECT_NE(B_OK, store.Read(link.string(), &bytes));

	fs::create_directory(fRoot / "replicant-0003");
	EXPECT_NE(B_OK, store.Read((fRoot / "replicant-0003").string(), &bytes));
}
