// watch: a line for each change of a set, as the set or delete command that would make it,
// until a signal ends it. A set that is removed shows as every value deleted, and is
// followed until it is made again.
#include "Commands.h"

#include "StoreSession.h"
#include "ValueText.h"
#include "ValueTypes.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// How often the set's file is looked at, unless "POLL_INTERVAL" says.
const bigtime_t kWatchPeriod = 250000;
// How often the set's existence is checked and its listener started anew: a listener ends
// when the file goes.
const int kExistenceCheckMilliseconds = 1000;

// On the listener's thread: only a byte into the pipe, so that the callback never waits
// for the store, and the main thread may stop the listener whenever it likes.
void
note_change(PrefSet*, void* cookie)
{
	char byte = 'c';
	// A full pipe already holds a note, which is all the main thread needs.
	ssize_t written = write(*static_cast<int*>(cookie), &byte, 1);
	(void)written;
}

const StoredValue*
find(const StoredValues& values, const std::string& name)
{
	for (const StoredValue& value : values) {
		if (value.name == name)
			return &value;
	}
	return NULL;
}

void
print_changes(const StoredValues& before, const StoredValues& after)
{
	for (const StoredValue& value : after) {
		const StoredValue* old = find(before, value.name);
		if (old == NULL || !(*old == value)) {
			printf("set %s %s %s\n", one_line(value.name).c_str(),
				type_name(value.type).c_str(),
				one_line(format_value(value.type, value.bytes)).c_str());
		}
	}
	for (const StoredValue& value : before) {
		if (find(after, value.name) == NULL)
			printf("delete %s\n", one_line(value.name).c_str());
	}
	fflush(stdout);
}

struct Pipe {
	int ends[2] = {-1, -1};
	~Pipe()
	{
		for (int end : ends) {
			if (end >= 0)
				close(end);
		}
	}
};

// What the watch knows of its set, and the listener that tells it of changes.
class Watcher {
public:
	Watcher(StoreSession& session, const Invocation& invocation, int changes)
		:
		fSession(session),
		fInvocation(invocation),
		fChanges(changes)
	{
	}

	int Start()
	{
		int result = read_values(fSession, fInvocation, &fSeen);
		return result == kExitDone ? Listen() : result;
	}

	// A change was noted: what it changed.
	int Changed() { return fPresent ? Catch() : kExitDone; }

	// A while went by. A listener ends for good at a look that finds no file, also when a
	// removal and the set made again both fall between two of these: so it is started
	// anew, and what it may have missed is caught up on. A set that is gone is followed
	// until it is made again.
	int Look()
	{
		bool found;
		status_t status = fSession.HasSet(fInvocation.arguments[1], !fInvocation.common,
			&found);
		if (status != B_OK)
			return refused("cannot list the sets of " + quoted(fInvocation.arguments[0]),
				status);
		if (!found) {
			if (fPresent) {
				print_changes(fSeen, StoredValues());
				fSeen.clear();
				fPresent = false;
			}
			return kExitDone;
		}
		fPresent = true;
		int result = Listen();
		return result == kExitDone ? Catch() : result;
	}

private:
	int Listen()
	{
		status_t status = PREFListen(fSession.Set(), note_change, &fChanges);
		if (status != B_OK)
			return refused("cannot listen to the " + set_title(fInvocation), status);
		return kExitDone;
	}

	// Reloads the set and prints how it differs from what was seen.
	int Catch()
	{
		status_t status = PREFReloadSet(fSession.Set());
		StoredValues now;
		// Fewer than four bytes, which leave the values in memory as they were: made again,
		// and nothing saved in it yet.
		if (status != B_OK && status != B_ERROR)
			return refused("cannot reload the " + set_title(fInvocation), status);
		if (status == B_OK) {
			int result = read_values(fSession, fInvocation, &now);
			if (result != kExitDone)
				return result;
		}
		print_changes(fSeen, now);
		fSeen = std::move(now);
		return kExitDone;
	}

	StoreSession& fSession;
	const Invocation& fInvocation;
	int fChanges;
	StoredValues fSeen;
	bool fPresent = true;
};

}	// namespace

int
run_watch(const Invocation& invocation)
{
	// Blocked in every thread, the listener's too, and taken from a descriptor instead.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGHUP);
	pthread_sigmask(SIG_BLOCK, &signals, NULL);
	int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	// Outlives the session, whose end stops the listener that writes into it.
	Pipe changes;
	if (signalFd < 0 || pipe2(changes.ends, O_CLOEXEC | O_NONBLOCK) != 0)
		return refused("cannot watch", status_from_errno(errno));

	int result;
	{
		StoreSession session(invocation.arguments[0]);
		result = load_existing_set(session, invocation);
		Watcher watcher(session, invocation, changes.ends[1]);
		if (result == kExitDone) {
			if (getenv("POLL_INTERVAL") == NULL)
				__atomic_store_n(&POLL_INTERVAL, kWatchPeriod, __ATOMIC_RELAXED);
			result = watcher.Start();
		}
		while (result == kExitDone) {
			struct pollfd waits[2] = {{signalFd, POLLIN, 0}, {changes.ends[0], POLLIN, 0}};
			int ready = poll(waits, 2, kExistenceCheckMilliseconds);
			if (ready < 0 && errno != EINTR) {
				result = refused("cannot watch", status_from_errno(errno));
				break;
			}
			if (waits[0].revents != 0)
				break;
			if (waits[1].revents != 0) {
				char drained[64];
				while (read(changes.ends[0], drained, sizeof(drained)) > 0) {
				}
				result = watcher.Changed();
			} else if (ready == 0)
				result = watcher.Look();
		}
	}
	close(signalFd);
	return result;
}
