// Saves on a full file system: a small tmpfs, mounted in a private mount namespace of a
// forked child, holds the user settings.
#include "ChildProcess.h"
#include "PrefsPrivate.h"
#include "SetFileBytes.h"
#include "StoreFixture.h"

#include <Errors.h>
#include <Message.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

const char kApp[] = "x-test-full-disk";
const char kSkip[] = "SKIP: ";

using FullDiskTest = StoreFixture;

bool
holds(PrefSet* set, const char* name)
{
	type_code type;
	return set->message->GetInfo(name, &type) == B_OK;
}

// Fills the file system that holds 'path' until a write finds no room.
void
fill(const std::string& path)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	static const char kBlock[4096] = {};
	while (write(fd, kBlock, sizeof(kBlock)) > 0) {
	}
	while (write(fd, kBlock, 1) > 0) {
	}
	close(fd);
}

TEST_F(FullDiskTest, SaveThatFindsNoRoomKeepsTheOldSetAndItsValuesInMemory)
{
	struct Case {
		const char* what;
		// Makes the next save too large for what is left.
		std::function<void(PrefSet*, const std::string& disk)> crowd;
		// Makes room again for the later save that must succeed.
		std::function<void(PrefSet*, const std::string& disk)> relieve;
	} cases[] = {
		{"a set larger than the disk",
			[](PrefSet* set, const std::string&) {
				std::string big(300 * 1024, 'b');
				PREFSetData(set, "big", big.c_str(), big.size() + 1, B_STRING_TYPE);
			},
			[](PrefSet* set, const std::string&) { PREFDelete(set, "big"); }},
		{"a disk filled by another file",
			[](PrefSet* set, const std::string& disk) {
				fill(disk + "/filler");
				std::string more(8 * 1024, 'm');
				PREFSetData(set, "big", more.c_str(), more.size() + 1, B_STRING_TYPE);
			},
			[](PrefSet*, const std::string& disk) { unlink((disk + "/filler").c_str()); }},
	};

	std::string disk = fRoot + "/small";
	ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ChildProcess child([&] {
			int failures = 0;
			if (unshare(CLONE_NEWNS) != 0
					|| mount("none", "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0
					|| mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
				printf("%scannot mount a tmpfs here: %s\n", kSkip, strerror(errno));
				return 0;
			}
			setenv("XDG_CONFIG_HOME", disk.c_str(), 1);
			PrefApp* app = NULL;
			PrefSet* set = NULL;
			CHILD_CHECK(PREFInit(kApp, &app) == B_OK);
			CHILD_CHECK(PREFLoadSet(app, "settings", true, &set) == B_OK);
			if (set == NULL)
				return failures + 1;
			std::string text(20 * 1024, 't');
			CHILD_CHECK(PREFSetData(set, "kept", text.c_str(), text.size() + 1,
				B_STRING_TYPE) == B_OK);
			CHILD_CHECK(PREFSaveSet(set) == B_OK);
			std::string before = read_bytes(set->path);

			test.crowd(set, disk);
			CHILD_CHECK(PREFSaveSet(set) == B_DEVICE_FULL);
			CHILD_CHECK(read_bytes(set->path) == before);
			CHILD_CHECK(holds(set, "big"));

			// Another process loads the old set, even once there is room again.
			test.relieve(set, disk);
			ChildProcess reader([&] {
				int failures = 0;
				CHILD_CHECK(PREFShutdown(app) == B_OK);
				PrefApp* other = NULL;
				PrefSet* loaded = NULL;
				CHILD_CHECK(PREFInit(kApp, &other) == B_OK);
				CHILD_CHECK(PREFLoadSet(other, "settings", true, &loaded) == B_OK);
				CHILD_CHECK(loaded != NULL && holds(loaded, "kept") && !holds(loaded, "big"));
				return failures;
			});
			CHILD_CHECK(reader.Wait());
			fputs(reader.Errors().c_str(), stderr);

			CHILD_CHECK(PREFSaveSet(set) == B_OK);
			CHILD_CHECK(read_bytes(set->path) == set_file_content(*set->message));
			return failures;
		});
		ASSERT_TRUE(child.Wait()) << child.Errors();
		if (child.Output().rfind(kSkip, 0) == 0)
			GTEST_SKIP() << child.Output();
	}
}

}	// namespace
