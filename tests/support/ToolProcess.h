/* Programs under test run as processes: with exactly the environment given (and the
   sanitizers' options, when set), input on their standard input, and their standard output
   and error kept apart. */
#ifndef TOOL_PROCESS_H
#define TOOL_PROCESS_H

#include <OS.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

struct ProcessResult {
	// The exit status, or 128 + the signal that ended it.
	int status = -1;
	std::string output;
	std::string errors;
};

// Runs the program to its end; environment entries are "NAME=value".
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, const std::string& input = "");

// A program running beside the test, its output collected as it comes.
class BackgroundProcess {
public:
	BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment);
	// Kills a program that is still running.
	~BackgroundProcess();
	BackgroundProcess(const BackgroundProcess&) = delete;
	BackgroundProcess& operator=(const BackgroundProcess&) = delete;

	std::string Output();
	std::string Errors();
	void Signal(int signal);
	// The exit status (as ProcessResult's), or -1 when it did not end within the limit.
	int Wait(bigtime_t limit);

private:
	void Collect(int fd, std::string* into);

	pid_t fPid = -1;
	int fStatus = -1;
	std::mutex fLock;
	std::string fOutput;
	std::string fErrors;
	std::thread fOutputReader;
	std::thread fErrorReader;
};

#endif
