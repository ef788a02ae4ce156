// Looks once per process for a libprefs.so add-on and binds its 22 entry points: how the
// program image forwards its calls.
#include "LibprefsBinding.h"

#include "PrefsPrivate.h"

#include <Errors.h>
#include <OS.h>
#include <image.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32 gLibprefsImage = 0;
LibprefsEntries gLibprefsEntries;
bigtime_t* gLibprefsPollInterval = NULL;

namespace {

// The period both variables held after the last call that looked at them.
std::atomic<bigtime_t> sSharedPollInterval{0};

bigtime_t
load_period(const bigtime_t* period)
{
	return __atomic_load_n(period, __ATOMIC_RELAXED);
}

void
store_period(bigtime_t* period, bigtime_t value)
{
	__atomic_store_n(period, value, __ATOMIC_RELAXED);
}

const char kAddOnName[] = "libprefs.so";
const char kAppDirectoryPrefix[] = "%A/";

// Appended to every directory of LIBRARY_PATH: "/" then the add-on's name.
const size_t kAddOnSuffixLength = 1 + sizeof(kAddOnName) - 1;

// Copies the running executable's directory, with its trailing slash, into buffer
// (PREF_PATH_SIZE bytes). Sets errno to the result, as callers of the search expect.
status_t
app_directory(char* buffer)
{
	thread_info thread;
	status_t status = get_thread_info(find_thread(NULL), &thread);
	if (status == B_OK) {
		image_info image;
		int32 cookie = 0;
		status = B_ERROR;
		while (get_next_image_info(thread.team, &cookie, &image) == B_OK) {
			if (image.type != B_APP_IMAGE)
				continue;
			// At most 1022 characters, so that a slash-less path keeps room too.
			size_t length = strnlen(image.name, PREF_PATH_SIZE - 2);
			memcpy(buffer, image.name, length);
			buffer[length] = '\0';
			if (char* slash = strrchr(buffer, '/'))
				slash[1] = '\0';
			status = B_OK;
			break;
		}
	}
	errno = status;
	return status;
}

// An id of 0 would read as "not tried yet" and break the once-per-process rule.
image_id
load(const char* path)
{
	image_id image = load_add_on(path);
	return image == 0 ? B_ERROR : image;
}

// One entry of LIBRARY_PATH: loads <entry>/libprefs.so into gLibprefsImage. Returns B_OK
// when the search may go on, or the code that ends it (the entry's load not counted).
status_t
try_entry(const char* entry)
{
	char* path;
	if (strncmp(entry, kAppDirectoryPrefix, sizeof(kAppDirectoryPrefix) - 1) == 0) {
		path = static_cast<char*>(malloc(PREF_PATH_SIZE));
		if (path == NULL)
			return B_NO_MEMORY;
		status_t status = app_directory(path);
		if (status != B_OK) {
			free(path);
			return status;
		}
		// From the '/' after "%A": the directory's own slash stays beside it.
		const char* rest = entry + 2;
		size_t length = strlen(path);
		if (length + strlen(rest) + kAddOnSuffixLength + 1 > PREF_PATH_SIZE) {
			// Would not fit the buffer: counted as a load that failed.
			free(path);
			gLibprefsImage = B_NAME_TOO_LONG;
			return B_OK;
		}
		strcpy(path + length, rest);
	} else {
		path = static_cast<char*>(malloc(strlen(entry) + 40));
		if (path == NULL)
			return B_NO_MEMORY;
		strcpy(path, entry);
	}
	strcat(path, "/");
	strcat(path, kAddOnName);
	gLibprefsImage = load(path);
	free(path);
	return B_OK;
}

// Walks LIBRARY_PATH until an add-on loads. Returns B_OK when the search ran to its end
// (gLibprefsImage then tells the outcome), or the code that cut it short.
status_t
search_library_path(const char* value)
{
	char* copy = strdup(value);
	if (copy == NULL)
		return B_NO_MEMORY;

	status_t status = B_OK;
	char* entry = copy;
	while (true) {
		char* colon = strchr(entry, ':');
		if (colon != NULL)
			*colon = '\0';
		status = try_entry(entry);
		if (status != B_OK || gLibprefsImage > 0 || colon == NULL)
			break;
		entry = colon + 1;
	}
	free(copy);
	return status;
}

template<typename Function>
status_t
bind_entry(image_id image, const char* name, Function& entry)
{
	void* address = NULL;
	status_t status = get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &address);
	if (status != B_OK) {
		puts(name);
		return status;
	}
	entry = reinterpret_cast<Function>(address);
	return B_OK;
}

// Binds in the order of the interface table; the first missing name stops the binding.
status_t
bind_entries(image_id image)
{
	LibprefsEntries& e = gLibprefsEntries;
	status_t status;
#define BIND(function) \
	if ((status = bind_entry(image, #function, e.function)) != B_OK) \
		return status
	BIND(PREFVersion);
	BIND(PREFInit);
	BIND(PREFShutdown);
	BIND(PREFLoadSet);
	BIND(PREFSaveSet);
	BIND(PREFReloadSet);
	BIND(PREFDisposeSet);
	BIND(PREFSetData);
	BIND(PREFDelete);
	BIND(PREFGetData);
	BIND(PREFGetMessage);
	BIND(PREFListApplications);
	BIND(PREFDisposeApplicationCookie);
	BIND(PREFListSets);
	BIND(PREFDisposeSetCookie);
	BIND(PREFBeginTransaction);
	BIND(PREFEndTransaction);
	BIND(PREFListen);
	BIND(PREFListData);
	BIND(PREFDisposeDataCookie);
	BIND(PREFRemoveApp);
	BIND(PREFRemoveSet);
#undef BIND
	return B_OK;
}

}	// namespace

status_t
bind_libprefs()
{
	if (gLibprefsImage < 0)
		return gLibprefsImage;
	if (gLibprefsImage > 0)
		return B_OK;

	gLibprefsImage = load(kAddOnName);
	if (gLibprefsImage < 0) {
		const char* libraryPath = getenv("LIBRARY_PATH");
		if (libraryPath == NULL)
			return gLibprefsImage;
		// A cut-short search keeps the last load's failure as the final outcome.
		status_t status = search_library_path(libraryPath);
		if (status != B_OK)
			return status;
		if (gLibprefsImage < 0)
			return gLibprefsImage;
	}

	// Binding: -1 stays for good if a name is missing; the add-on stays loaded.
	image_id image = gLibprefsImage;
	gLibprefsImage = B_ERROR;
	status_t status = bind_entries(image);
	if (status != B_OK)
		return status;
	// Not one of the interface's entries: an add-on may do without it.
	void* period = NULL;
	if (get_image_symbol(image, "POLL_INTERVAL", B_SYMBOL_TYPE_DATA, &period) == B_OK) {
		gLibprefsPollInterval = static_cast<bigtime_t*>(period);
		sSharedPollInterval.store(load_period(&POLL_INTERVAL));
		store_period(gLibprefsPollInterval, sSharedPollInterval.load());
	}
	gLibprefsImage = image;
	return B_OK;
}


namespace {

const LibprefsEntries*
bound_entries()
{
	return bind_libprefs() == B_OK ? &gLibprefsEntries : NULL;
}

// A value set here reaches the add-on before the call.
void
send_poll_interval()
{
	if (gLibprefsPollInterval == NULL)
		return;
	bigtime_t ours = load_period(&POLL_INTERVAL);
	if (ours != sSharedPollInterval.exchange(ours))
		store_period(gLibprefsPollInterval, ours);
}

// One the add-on set (its PREFInit reads the environment) comes back after it.
void
receive_poll_interval()
{
	if (gLibprefsPollInterval == NULL)
		return;
	bigtime_t theirs = load_period(gLibprefsPollInterval);
	if (theirs != sSharedPollInterval.exchange(theirs))
		store_period(&POLL_INTERVAL, theirs);
}

}	// namespace

const AddOnForwarding gAddOnForwarding = {bound_entries, send_poll_interval,
	receive_poll_interval};
