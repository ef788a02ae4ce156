// A forked child that runs a piece of the test with its own copy of the process state,
// its standard output and error captured.
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <functional>
#include <string>

#include <sys/types.h>

// Inside a child body: notes a failed condition on stderr and counts it.
#define CHILD_CHECK(condition) \
	do { \
		if (!(condition)) { \
			fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
			failures++; \
		} \
	} while (0)

class ChildProcess {
public:
	// body returns the number of failed checks; the child exits 0 only for none.
	explicit ChildProcess(const std::function<int()>& body);
	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;
	~ChildProcess();

	// Waits for the child, collecting what it wrote. True when it exited with status 0.
	bool Wait();

	const std::string& Output() const { return fOutput; }
	const std::string& Errors() const { return fErrors; }
	int Status() const { return fStatus; }

private:
	pid_t fPid = -1;
	int fOutputPipe = -1;
	int fErrorPipe = -1;
	int fStatus = -1;
	std::string fOutput;
	std::string fErrors;
};

#endif
