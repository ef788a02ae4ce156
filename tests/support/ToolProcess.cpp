/*
 * Runs programs by fork and execve with pipes on their three standard streams. ExecArguments lays
 * out argv and envp before the fork, start() makes the pipes and the child, and exit_status()
 * turns a wait status into one number. run_process() feeds the input and drains both outputs in
 * one poll loop, then reaps the child. BackgroundProcess gives each output a reader thread that
 * appends under fLock, while Signal() and Wait() act on the pid until an exit status is stored.
 */
#include "ToolProcess.h"

#include "Waits.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Made before fork: the child only makes exec-safe calls.
struct ExecArguments {
	std::vector<std::string> strings;
	std::vector<char*> argv;
	std::vector<std::string> environmentStrings;
	std::vector<char*> envp;

	ExecArguments(const std::string& program, const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment)
	{
		strings.push_back(program);
		strings.insert(strings.end(), arguments.begin(), arguments.end());
		// Pointers are taken only once strings has its last entry: a later push_back could move
		// the strings and leave argv dangling. The same order holds for envp below.
		for (std::string& s : strings)
			argv.push_back(s.data());
		argv.push_back(NULL);
		environmentStrings = environment;
		for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
				"TSAN_OPTIONS"}) {
			if (const char* value = getenv(name))
				environmentStrings.push_back(std::string(name) + "=" + value);
		}
		for (std::string& s : environmentStrings)
			envp.push_back(s.data());
		envp.push_back(NULL);
	}
};

int
exit_status(int status)
{
	// An exit code passes through as it is; death by SIGKILL (9) gives 137.
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return -1;
}

// Starts the program with pipes on its standard streams; the parent's ends in fds.
pid_t
start(const ExecArguments& exec, int fds[3])
{
	int in[2], out[2], err[2];
	// Close-on-exec drops the pipe ends the program does not use, while the copies dup2 makes stay
	// open. Otherwise the program would hold the write end of its own input and never see it end.
	if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
		return -1;
	pid_t pid = fork();
	if (pid == 0) {
		dup2(in[0], STDIN_FILENO);
		dup2(out[1], STDOUT_FILENO);
		dup2(err[1], STDERR_FILENO);
		execve(exec.argv[0], exec.argv.data(), exec.envp.data());
		// Reached only when execve fails. 127 is also the shell's code for a command not found,
		// and _exit leaves the stdio buffers copied from the parent unwritten.
		_exit(127);
	}
	// While the parent held a write end of an output pipe, reading that pipe would never reach end
	// of file.
	close(in[0]);
	close(out[1]);
	close(err[1]);
	fds[0] = in[1];
	fds[1] = out[0];
	fds[2] = err[0];
	return pid;
}

}	// namespace

ProcessResult
run_process(const std::string& program, const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, const std::string& input)
{
	ProcessResult result;
	// A program that ends before it read all its input must not end the test too.
	signal(SIGPIPE, SIG_IGN);
	ExecArguments exec(program, arguments, environment);
	int fds[3];
	pid_t pid = start(exec, fds);
	if (pid < 0)
		return result;
	// Input and output at once, so that neither side waits on a full pipe.
	size_t written = 0;
	// Closing at once shows the program an empty input. poll() skips a negative descriptor, so the
	// -1 takes this entry out of the loop.
	if (input.empty()) {
		close(fds[0]);
		fds[0] = -1;
	}
	while (fds[1] >= 0 || fds[2] >= 0) {
		struct pollfd waits[3] = {{fds[0], POLLOUT, 0}, {fds[1], POLLIN, 0},
			{fds[2], POLLIN, 0}};
		if (poll(waits, 3, -1) < 0 && errno != EINTR)
			break;
		if (fds[0] >= 0 && waits[0].revents != 0) {
			ssize_t count = write(fds[0], input.data() + written, input.size() - written);
			if (count > 0)
				written += count;
			if (count <= 0 || written == input.size()) {
				close(fds[0]);
				fds[0] = -1;
			}
		}
		for (int i = 1; i <= 2; i++) {
			// Any event counts, not only POLLIN: a pipe whose writer has gone may report just
			// POLLHUP, and read() has to run to see the end of file.
			if (fds[i] < 0 || waits[i].revents == 0)
				continue;
			char buffer[65536];
			ssize_t count = read(fds[i], buffer, sizeof(buffer));
			if (count > 0)
				(i == 1 ? result.output : result.errors).append(buffer, count);
			else if (count == 0 || errno != EINTR) {
				close(fds[i]);
				fds[i] = -1;
			}
		}
	}
	if (fds[0] >= 0)
		close(fds[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	result.status = exit_status(status);
	return result;
}

BackgroundProcess::BackgroundProcess(const std::string& program,
	const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
	ExecArguments exec(program, arguments, environment);
	int fds[3];
	fPid = start(exec, fds);
	if (fPid < 0)
		return;
	close(fds[0]);
	fOutputReader = std::thread([this, fd = fds[1]] { Collect(fd, &fOutput); });
	fErrorReader = std::thread([this, fd = fds[2]] { Collect(fd, &fErrors); });
}

BackgroundProcess::~BackgroundProcess()
{
	// The kill comes before the joins, because the readers return only when their pipes end.
	if (fPid > 0 && fStatus < 0) {
		kill(fPid, SIGKILL);
		Wait(kWaitLimit);
	}
	if (fOutputReader.joinable())
		fOutputReader.join();
	if (fErrorReader.joinable())
		fErrorReader.join();
}

void
BackgroundProcess::Collect(int fd, std::string* into)
{
	char buffer[4096];
	ssize_t count;
	while ((count = read(fd, buffer, sizeof(buffer))) > 0 || (count < 0 && errno == EINTR)) {
		if (count > 0) {
			// Locked only for the append, not for the blocking read, so Output() and Errors() do
			// not wait on a silent program.
			std::lock_guard<std::mutex> guard(fLock);
			into->append(buffer, count);
		}
	}
	close(fd);
}

std::string
BackgroundProcess::Output()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fOutput;
}

std::string
BackgroundProcess::Errors()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fErrors;
}

void
BackgroundProcess::Signal(int signal)
{
	// Once Wait() has reaped the child, its pid may belong to another process, so a stored status
	// stops any further signal.
	if (fPid > 0 && fStatus < 0)
		kill(fPid, signal);
}

int
BackgroundProcess::Wait(bigtime_t limit)
{
	if (fPid < 0 || fStatus >= 0)
		return fStatus;
	int status = 0;
	// A child can be reaped only once, so the status is kept and later calls return it without
	// another waitpid.
	bool ended = PollUntil([&] { return waitpid(fPid, &status, WNOHANG) == fPid; }, limit);
	if (ended)
		fStatus = exit_status(status);
	return fStatus;
}
