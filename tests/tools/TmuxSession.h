/* A tmux server of the test's own, on a private socket so that parallel tests never meet,
   with one session running a shell command in a window of a given size: keys typed with
   send-keys, the screen read with capture-pane. */
#ifndef TMUX_SESSION_H
#define TMUX_SESSION_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// The text quoted for sh.
std::string shell_quote(const std::string& text);

class TmuxSession {
public:
	// The configuration lives in directory. No status line, so that the pane is the
	// whole window.
	TmuxSession(const std::string& directory, int32 columns, int32 rows,
		const std::string& command);
	~TmuxSession();

	bool Started() const { return fStarted; }

	// The pane's cells with their colours, every line whole.
	std::string Capture() const;
	// The text of the screen shown and of the lines scrolled off it.
	std::string History() const;
	// Each argument is one send-keys key: a character string, or a name such as Escape.
	void SendKeys(const std::vector<std::string>& keys) const;
	// From now on, appends every byte the pane's programs write to the file.
	void Record(const std::string& path) const;
	// A tmux format, such as #{alternate_on}, expanded for the pane.
	std::string Format(const std::string& format) const;
	void Resize(int32 columns, int32 rows) const;

private:
	std::string Run(const std::string& arguments, int* status = NULL) const;

	std::string fSocket;
	std::string fConfig;
	bool fStarted = false;
};

#endif
