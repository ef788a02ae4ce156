// How long a process waits for a set's lock while others want it too: PROCESSES processes
// (10 unless given) each run load-change-save transactions on one set for SECONDS seconds
// (60 unless given): begin, reload, increment a counter, save, end. Every begin's wait is
// timed; the table gives how many there were, the median, the 99th percentile and the
// longest, how many transactions the busiest and the idlest process ran, and the final count
// shows that no increment was lost. Saves wait for the disk as they do by default; the set
// lies in the current directory's file system.
//   prefs_fairness [PROCESSES [SECONDS [HOLD_MS]]]
// HOLD_MS (0 unless given) keeps each transaction open that much longer.
#include <libprefs.h>

#include <Errors.h>
#include <TypeConstants.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char kApp[] = "x-bench-fairness";
const char kCounter[] = "counter";

// One process's part: its waits, in microseconds, written to 'out' at the end.
int
run_worker(double seconds, int holdMilliseconds, int out)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	if (PREFInit(kApp, &app) != B_OK || PREFLoadSet(app, "shared", true, &set) != B_OK)
		return 1;
	std::vector<int64_t> waits;
	Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
		std::chrono::duration<double>(seconds));
	while (Clock::now() < end) {
		PrefTransaction* transaction = NULL;
		Clock::time_point asked = Clock::now();
		if (PREFBeginTransaction(set, &transaction) != B_OK)
			return 1;
		waits.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
			Clock::now() - asked).count());
		status_t status = PREFReloadSet(set);
		if (status != B_OK && status != B_ERROR)
			return 1;
		int64 count = 0;
		const void* data;
		ssize_t size;
		type_code type;
		if (PREFGetData(set, kCounter, &data, &size, &type) == B_OK && size == sizeof(count))
			count = *static_cast<const int64*>(data);
		count++;
		if (PREFSetData(set, kCounter, &count, sizeof(count), B_INT64_TYPE) != B_OK)
			return 1;
		if (holdMilliseconds > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
		if (PREFSaveSet(set) != B_OK || PREFEndTransaction(transaction) != B_OK)
			return 1;
	}
	size_t bytes = waits.size() * sizeof(int64_t);
	const char* data = reinterpret_cast<const char*>(waits.data());
	while (bytes > 0) {
		ssize_t written = write(out, data, bytes);
		if (written <= 0)
			return 1;
		data += written;
		bytes -= written;
	}
	PREFShutdown(app);
	return 0;
}

std::vector<int64_t>
read_all(int in)
{
	std::vector<int64_t> waits;
	std::string bytes;
	char buffer[65536];
	ssize_t got;
	while ((got = read(in, buffer, sizeof(buffer))) > 0)
		bytes.append(buffer, got);
	waits.resize(bytes.size() / sizeof(int64_t));
	std::copy(bytes.begin(), bytes.begin() + waits.size() * sizeof(int64_t),
		reinterpret_cast<char*>(waits.data()));
	return waits;
}

double
milliseconds(int64_t microseconds)
{
	return microseconds / 1000.0;
}

}	// namespace

int
main(int argc, char** argv)
{
	int processes = argc > 1 ? atoi(argv[1]) : 10;
	double seconds = argc > 2 ? atof(argv[2]) : 60;
	int hold = argc > 3 ? atoi(argv[3]) : 0;
	if (processes < 1 || seconds <= 0 || hold < 0) {
		fprintf(stderr, "usage: prefs_fairness [PROCESSES [SECONDS [HOLD_MS]]]\n");
		return 2;
	}

	std::string directory = (std::filesystem::current_path() / "prefs-fairness-XXXXXX").string();
	if (mkdtemp(directory.data()) == NULL) {
		perror("mkdtemp");
		return 1;
	}
	setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
	unsetenv("LIBRARY_PATH");
	unsetenv("PREFS_SYNC");

	std::vector<pid_t> children;
	std::vector<int> pipes;
	for (int i = 0; i < processes; i++) {
		int ends[2];
		if (pipe(ends) != 0) {
			perror("pipe");
			return 1;
		}
		pid_t pid = fork();
		if (pid == 0) {
			close(ends[0]);
			_exit(run_worker(seconds, hold, ends[1]));
		}
		close(ends[1]);
		children.push_back(pid);
		pipes.push_back(ends[0]);
	}

	std::vector<int64_t> waits;
	size_t fewest = SIZE_MAX;
	size_t most = 0;
	for (int in : pipes) {
		std::vector<int64_t> some = read_all(in);
		fewest = std::min(fewest, some.size());
		most = std::max(most, some.size());
		waits.insert(waits.end(), some.begin(), some.end());
		close(in);
	}
	int failed = 0;
	for (pid_t pid : children) {
		int status;
		waitpid(pid, &status, 0);
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
			failed++;
	}

	int64 count = -1;
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	if (PREFInit(kApp, &app) == B_OK && PREFLoadSet(app, "shared", true, &set) == B_OK) {
		const void* data;
		ssize_t size;
		type_code type;
		if (PREFGetData(set, kCounter, &data, &size, &type) == B_OK && size == sizeof(count))
			count = *static_cast<const int64*>(data);
		PREFShutdown(app);
	}
	std::filesystem::remove_all(directory);

	std::sort(waits.begin(), waits.end());
	if (waits.empty()) {
		fprintf(stderr, "no transaction ran\n");
		return 1;
	}
	auto at = [&](double fraction) {
		return waits[std::min(waits.size() - 1, (size_t)(fraction * waits.size()))];
	};
	printf("processes %d, %.0f s, hold %d ms\n", processes, seconds, hold);
	printf("transactions %zu, counter %lld%s\n", waits.size(), (long long)count,
		count == (int64)waits.size() ? "" : " (LOST UPDATES)");
	printf("transactions of one process: fewest %zu, most %zu\n", fewest, most);
	printf("wait for the lock: median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
		milliseconds(at(0.5)), milliseconds(at(0.99)), milliseconds(waits.back()));
	if (failed > 0)
		printf("%d processes failed\n", failed);
	return failed > 0 || count != (int64)waits.size() ? 1 : 0;
}
