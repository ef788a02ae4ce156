#include "TmuxSession.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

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
	Run("kill-server");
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
