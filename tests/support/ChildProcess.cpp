/*
 * Forks a child that runs a given function with its standard output and error led into two pipes.
 * The constructor returns while the child may still be running; Wait then reads both pipes to
 * their end and only after that collects the exit status, so the texts and the status are complete
 * once it has returned. Wait clears fPid, so a later call, such as the destructor's, just gives
 * the result again.
 */
#include "ChildProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

ChildProcess::ChildProcess(const std::function<int()>& body)
{
	int output[2];
	int errors[2];
	if (pipe(output) != 0)
		abort();
	if (pipe(errors) != 0)
		abort();
	// Text still buffered at the fork would be copied into the child and written out a second time
	// there.
	fflush(stdout);
	fflush(stderr);

	fPid = fork();
	if (fPid < 0)
		abort();
	if (fPid == 0) {
		dup2(output[1], STDOUT_FILENO);
		dup2(errors[1], STDERR_FILENO);
		close(output[0]);
		close(output[1]);
		close(errors[0]);
		close(errors[1]);
		int failures = body();
		fflush(stdout);
		fflush(stderr);
		// No exit handlers: they belong to the parent's copy of the test runner.
		_exit(failures == 0 ? 0 : 1);
	}
	// While the parent held these write ends open, its reads would not come to an end after the
	// child's exit.
	close(output[1]);
	close(errors[1]);
	fOutputPipe = output[0];
	fErrorPipe = errors[0];
}

ChildProcess::~ChildProcess()
{
	Wait();
}

bool
ChildProcess::Wait()
{
	if (fPid > 0) {
		// Both pipes at once, so that a child filling one never waits on the other.
		pollfd fds[2] = {{fOutputPipe, POLLIN, 0}, {fErrorPipe, POLLIN, 0}};
		std::string* text[2] = {&fOutput, &fErrors};
		int open = 2;
		while (open > 0) {
			if (poll(fds, 2, -1) < 0)
				continue;
			for (int i = 0; i < 2; i++) {
				if (fds[i].fd < 0 || fds[i].revents == 0)
					continue;
				char buffer[4096];
				ssize_t length = read(fds[i].fd, buffer, sizeof(buffer));
				if (length > 0) {
					text[i]->append(buffer, length);
				} else {
					close(fds[i].fd);
					// poll passes over a negative descriptor, so the other pipe can be read on
					// alone.
					fds[i].fd = -1;
					open--;
				}
			}
		}
		int status = 0;
		while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
		}
		// A child ended by signal 6 gives 128 + 6 = 134, so a death by signal does not look like
		// success.
		fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		fPid = -1;
	}
	return fStatus == 0;
}
