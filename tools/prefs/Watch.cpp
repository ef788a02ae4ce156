// watch: a line for each change of a set, as the set or delete command that would make it,
// until a signal ends it.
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
// How often the set's existence is checked: its listener ends when the file goes.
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
		StoredValues seen;
		if (result == kExitDone)
			result = read_values(session, invocation, &seen);
		if (result == kExitDone) {
			if (getenv("POLL_INTERVAL") == NULL)
				__atomic_store_n(&POLL_INTERVAL, kWatchPeriod, __ATOMIC_RELAXED);
			status_t status = PREFListen(session.Set(), note_change, &changes.ends[1]);
			if (status != B_OK)
				result = refused("cannot listen to the " + set_title(invocation), status);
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
				status_t status = PREFReloadSet(session.Set());
				StoredValues now;
				if (status == B_OK)
					result = read_values(session, invocation, &now);
				else
					result = refused("cannot reload the " + set_title(invocation), status);
				if (result == kExitDone) {
					print_changes(seen, now);
					seen = std::move(now);
				}
				continue;
			}
			bool found;
			status_t status = session.HasSet(invocation.arguments[1], !invocation.common,
				&found);
			if (status != B_OK)
				result = refused("cannot list the sets of " + quoted(invocation.arguments[0]),
					status);
			else if (!found)
				result = not_found("the " + set_title(invocation) + " was removed");
		}
	}
	close(signalFd);
	return result;
}
