#include "Terminal.h"

#include <atomic>
#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The alternate screen (saving the cursor), the cursor hidden.
const char kEnterSequence[] = "\x1b[?1049h\x1b[?25l";
// Colours reset, the cursor shown, the normal screen with the cursor where it was.
const char kLeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Kept where a signal handler can reach them: the modes found, and whether they need
// putting back. Written only while the crash handlers cannot run on another thread (this
// program has one thread).
struct termios sSavedModes;
bool sModesSaved = false;
std::atomic<bool> sEntered{false};

void write_fully(const char* bytes, size_t length)
{
	while (length > 0) {
		ssize_t written = write(STDOUT_FILENO, bytes, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		bytes += written;
		length -= (size_t)written;
	}
}

}  // namespace

bool Terminal::Available()
{
	return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool Terminal::Enter()
{
	if (!sModesSaved) {
		if (tcgetattr(STDIN_FILENO, &sSavedModes) != 0)
			return false;
		sModesSaved = true;
	}
	struct termios keys = sSavedModes;
	// No line editing, no echo, nothing taken for a literal-next key; signals stay on.
	keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
	keys.c_cc[VMIN] = 1;
	keys.c_cc[VTIME] = 0;
	if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0)
		return false;
	sEntered.store(true);
	write_fully(kEnterSequence, sizeof(kEnterSequence) - 1);
	return true;
}

void Terminal::Leave()
{
	if (!sEntered.exchange(false))
		return;
	write_fully(kLeaveSequence, sizeof(kLeaveSequence) - 1);
	// After the sequence has gone out, so that it is not read in the old modes' echo.
	tcsetattr(STDIN_FILENO, TCSADRAIN, &sSavedModes);
}

bool Terminal::Entered() const
{
	return sEntered.load();
}

void restore_terminal_from_signal()
{
	if (!sEntered.exchange(false))
		return;
	write_fully(kLeaveSequence, sizeof(kLeaveSequence) - 1);
	tcsetattr(STDIN_FILENO, TCSANOW, &sSavedModes);
}

bool Terminal::Size(int32* columns, int32* rows)
{
	struct winsize size = {};
	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
		return false;
	*columns = size.ws_col;
	*rows = size.ws_row;
	return true;
}

Terminal::Written Terminal::Write(const std::string& bytes)
{
	const char* next = bytes.data();
	size_t left = bytes.size();
	while (left > 0) {
		ssize_t written = write(STDOUT_FILENO, next, left);
		if (written < 0 && errno == EINTR)
			return Written::kInterrupted;
		if (written <= 0)
			return Written::kGone;
		next += written;
		left -= (size_t)written;
	}
	return Written::kAll;
}
