#include "TmuxSession.h"

#include <Waits.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process and all of its descendants.
void add_family(pid_t pid, std::vector<pid_t>* family)
{
	family->push_back(pid);
	const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
	std::ifstream children(task + "/children");
	pid_t child;
	while (children >> child)
		add_family(child, family);
}

// Gone, or a zombie that nobody has reaped yet: it runs no more code either way.
bool ended(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(stat, line))
		return true;
	const size_t name = line.rfind(')');
	return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
}

}  // namespace

std::string shell_quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& directory, int32 columns, int32 rows,
	const std::string& command)
{
	static std::atomic<int> sCount{0};
	fSocket = "morphodrome-test-" + std::to_string(getpid()) + "-" + std::to_string(sCount++);
	fConfig = directory + "/tmux.conf";
	std::ofstream(fConfig) << "set -g status off\n"
		"set -g escape-time 0\n";
	int status = -1;
	Run("new-session -d -s clock -x " + std::to_string(columns) + " -y " + std::to_string(rows)
		+ " " + shell_quote(command), &status);
	fStarted = status == 0;
}

TmuxSession::~TmuxSession()
{
	// The pane's programs may still write files when the server goes (the clock stores its
	// settings on the hang-up): wait for them, so that the test can clean up after them.
	std::vector<pid_t> family;
	const pid_t pane = (pid_t)strtol(Format("#{pane_pid}").c_str(), NULL, 10);
	if (pane > 0)
		add_family(pane, &family);
	Run("kill-server");
	const bool allEnded = PollUntil([&] {
		for (pid_t pid : family) {
			if (!ended(pid))
				return false;
		}
		return true;
	});
	// Under the address sanitizer a clock ending on the hang-up now and then never gets
	// through the leak checker's stop of the process, whose tracer then waits for good; left,
	// it would spin on a core for the rest of the run.
	if (!allEnded) {
		for (pid_t pid : family)
			kill(pid, SIGKILL);
	}
}

std::string TmuxSession::Run(const std::string& arguments, int* status) const
{
	// TMUX would make a tmux inside one think it is nested.
	const std::string command = "env -u TMUX tmux -L " + shell_quote(fSocket) + " -f "
		+ shell_quote(fConfig) + " " + arguments + " 2>/dev/null";
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return output;
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, count);
	const int result = pclose(pipe);
	if (status != NULL)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return output;
}

std::string TmuxSession::Capture() const
{
	return Run("capture-pane -p -e -N -t clock");
}

std::string TmuxSession::History() const
{
	return Run("capture-pane -p -S - -t clock");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const
{
	std::string arguments = "send-keys -t clock";
	for (const std::string& key : keys)
		arguments += " " + shell_quote(key);
	Run(arguments);
}

void TmuxSession::Record(const std::string& path) const
{
	Run("pipe-pane -O -t clock " + shell_quote("cat >> " + shell_quote(path)));
}

std::string TmuxSession::Format(const std::string& format) const
{
	std::string value = Run("display-message -p -t clock " + shell_quote(format));
	while (!value.empty() && value.back() == '\n')
		value.pop_back();
	return value;
}

void TmuxSession::Resize(int32 columns, int32 rows) const
{
	Run("resize-window -t clock -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}
