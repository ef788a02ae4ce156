/*
 * Forks a child to run the body and gathers its output and exit code. The parent drains the pipe
 * before it waits, since a child blocked on a full pipe would never exit.
 */
#include "RunInChild.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

ChildResult RunInChild(const std::vector<std::pair<std::string, std::string>>& environment,
	const std::function<int()>& body)
{
	ChildResult result;
	int fds[2];
	if (pipe(fds) != 0)
		return result;
	// Text still buffered at the fork would be copied into the child and printed twice.
	fflush(stdout);
	fflush(stderr);
	pid_t pid = fork();
	if (pid < 0) {
		close(fds[0]);
		close(fds[1]);
		return result;
	}
	if (pid == 0) {
		close(fds[0]);
		dup2(fds[1], STDOUT_FILENO);
		dup2(fds[1], STDERR_FILENO);
		close(fds[1]);
		for (auto& [name, value] : environment)
			setenv(name.c_str(), value.c_str(), 1);
		int code = body();
		fflush(stdout);
		fflush(stderr);
		_exit(code);
	}
	// read reports the end only once all write ends are closed, this one included.
	close(fds[1]);
	char buffer[4096];
	ssize_t n;
	while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
		result.output.append(buffer, (size_t)n);
	close(fds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	if (WIFEXITED(status))
		result.exitCode = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		result.exitCode = 128 + WTERMSIG(status);
	return result;
}
