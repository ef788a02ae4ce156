// Loads arbitrary bytes as a set file through the store: the head, a save's copy and
// trailer at the end, the copy put in place, the message read; then what a program does
// with a loaded set (list and read its values, change one, save, reload from the input
// again). Besides the sanitizers it checks only that a save leaves exactly the size and
// the message; the store's own tests hold its other results.
//
// A mutated copy almost never matches its trailer's checksum, so a trailer whose checksum
// is 0 gets the right one for the copy it names before the file is written: inputs then
// reach the load of a complete copy with any content.
#include "SetJournal.h"

#include <Message.h>
#include <libprefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kApp[] = "x-fuzz";
const char kSet[] = "settings";

std::string gRoot;
std::string gSetPath;
PrefApp* gApp = NULL;
std::string gLastValue;

void
check(bool condition, const char* what)
{
	if (!condition) {
		fprintf(stderr, "set file fuzzer: %s\n", what);
		abort();
	}
}

void
remove_root()
{
	if (gApp != NULL)
		PREFShutdown(gApp);
	std::error_code ignored;
	std::filesystem::remove_all(gRoot, ignored);
}

// The input as the file's bytes, with the checksum filled in where it is 0.
std::string
file_bytes(const uint8_t* data, size_t size)
{
	std::string bytes(reinterpret_cast<const char*>(data), size);
	JournalTrailer trailer;
	if (bytes.size() < sizeof(trailer))
		return bytes;
	size_t at = bytes.size() - sizeof(trailer);
	memcpy(&trailer, bytes.data() + at, sizeof(trailer));
	if (memcmp(trailer.magic, kJournalMagic, sizeof(kJournalMagic)) != 0
			|| trailer.checksum != 0 || trailer.offset < 0 || trailer.length < 0
			|| trailer.offset > (int64)at || trailer.length > (int64)at - trailer.offset)
		return bytes;
	trailer.checksum = make_trailer(bytes.data() + trailer.offset, trailer.length,
		trailer.offset).checksum;
	memcpy(bytes.data() + at, &trailer, sizeof(trailer));
	return bytes;
}

void
write_file(const std::string& bytes)
{
	int fd = open(gSetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	check(fd >= 0, "cannot write the set file");
	check(write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size(),
		"cannot write the set file");
	close(fd);
}

off_t
file_size()
{
	struct stat info;
	check(stat(gSetPath.c_str(), &info) == 0, "set file gone");
	return info.st_size;
}

void
read_values(PrefSet* set)
{
	PrefDataCookie* cookie = NULL;
	char name[1024];
	type_code type;
	while (PREFListData(set, &cookie, name, sizeof(name), &type) == B_OK) {
		const void* data;
		ssize_t size;
		// The copy reads every byte the set hands out.
		if (PREFGetData(set, name, &data, &size, &type) == B_OK)
			gLastValue.assign(static_cast<const char*>(data), size);
	}
	PREFDisposeDataCookie(set, cookie);
}

}	// namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	std::string pattern = (std::filesystem::temp_directory_path() / "set-file-fuzz-XXXXXX")
		.string();
	check(mkdtemp(pattern.data()) != NULL, "no temporary directory");
	gRoot = pattern;
	std::filesystem::create_directories(gRoot + "/user/_LP_" + kApp);
	gSetPath = gRoot + "/user/_LP_" + kApp + "/" + kSet;
	setenv("XDG_CONFIG_HOME", (gRoot + "/user").c_str(), 1);
	setenv("COMMON_SETTINGS_DIRECTORY", (gRoot + "/common").c_str(), 1);
	// Nothing here needs to outlive a power loss.
	setenv("PREFS_SYNC", "0", 1);
	check(PREFInit(kApp, &gApp) == B_OK, "no store");
	atexit(remove_root);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string bytes = file_bytes(data, size);
	write_file(bytes);

	PrefSet* set = NULL;
	if (PREFLoadSet(gApp, kSet, true, &set) != B_OK)
		return 0;
	read_values(set);

	const char kValue[] = "fuzz";
	PREFSetData(set, "fuzzed", kValue, sizeof(kValue), B_STRING_TYPE);
	if (PREFSaveSet(set) == B_OK) {
		BMessage* message = PREFGetMessage(set);
		check(message != NULL, "loaded set without a message");
		check(file_size() == (off_t)sizeof(int32) + message->FlattenedSize(),
			"a save left other than the size and the message");
	}

	write_file(bytes);
	if (PREFReloadSet(set) == B_OK)
		read_values(set);
	check(PREFDisposeSet(&set) == B_OK, "set not given back");
	return 0;
}
