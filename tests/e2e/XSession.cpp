/*
 * Starts child processes with fork and exec, collects what they print, and turns the text or image
 * dumps of X command-line tools into values a test can compare. A long-running Program has two
 * reader threads that fill its output strings under a lock while the test polls them; short tools
 * go through run_tool, which blocks until the tool is done. The window functions are built on
 * run_tool. Waiting for a Program to exit also joins its readers, so its output is complete
 * afterwards.
 */
#include "XSession.h"

#include "Waits.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool
wait_until(const std::function<bool()>& condition, milliseconds deadline)
{
	// The conditions ask the X server or other programs: every 20 ms is often enough.
	return PollUntil(condition, deadline.count() * 1000, 20000);
}

namespace {

// The result points into the strings of argv, so argv must outlive it and stay unchanged until
// exec. The null pointer at the end is how exec finds the end of the list.
std::vector<char*>
c_argv(const std::vector<std::string>& argv)
{
	std::vector<char*> result;
	for (const std::string& arg : argv)
		result.push_back(const_cast<char*>(arg.c_str()));
	result.push_back(nullptr);
	return result;
}

// Waits for the child with a deadline; kills it when the deadline passes.
int
reap(pid_t pid, milliseconds deadline, bool* ended)
{
	int status = 0;
	// With WNOHANG, waitpid returns 0 while the child still runs, so the condition holds only once
	// the child has been collected.
	bool done = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, deadline);
	if (!done) {
		kill(pid, SIGKILL);
		// SIGKILL cannot be ignored, so this blocking wait ends soon, and it leaves no zombie
		// behind.
		waitpid(pid, &status, 0);
	}
	*ended = true;
	// A child that died from a signal has no exit status and gives -1, as one that ran out of time
	// does.
	return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

std::string
run_tool(const std::vector<std::string>& argv, int* status)
{
	// Made before fork: the child only makes exec-safe calls.
	std::vector<char*> args = c_argv(argv);
	int out[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return std::string();
	pid_t pid = fork();
	if (pid == 0) {
		// The copy made by dup2 does not inherit O_CLOEXEC, so descriptor 1 survives exec while
		// the pipe's own descriptors close.
		dup2(out[1], 1);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 2);
		close(out[0]);
		close(out[1]);
		execvp(args[0], args.data());
		// Reached only when exec fails; 127 is also the shell's status for a command not found.
		// _exit skips the exit handlers and stdio buffers copied from the parent.
		_exit(127);
	}
	// While the parent kept this write end open, the read loop below would never see the end of
	// the output.
	close(out[1]);
	std::string output;
	char buffer[65536];
	ssize_t got;
	while ((got = read(out[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)) {
		if (got > 0)
			output.append(buffer, got);
	}
	close(out[0]);
	bool ended;
	// The output is drained before this wait: a child facing a full pipe would block in its write
	// and never exit.
	int result = reap(pid, std::chrono::seconds(20), &ended);
	if (status != nullptr)
		*status = result;
	return output;
}

Program::Program(const std::string& path, const std::map<std::string, std::string>& env,
	const std::vector<std::string>& arguments)
	:
	fPid(-1),
	fEnded(false),
	fStatus(-1)
{
	// The child's environment is made here: after fork only exec-safe calls are made.
	std::vector<std::string> entries;
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string text(*entry);
		// Inherited variables that env mentions are left out here, so none appears twice:
		// "DISPLAY=:0" is dropped when env has the key "DISPLAY".
		if (env.count(text.substr(0, text.find('='))) == 0)
			entries.push_back(text);
	}
	for (const auto& [name, value] : env) {
		if (!value.empty())
			entries.push_back(name + "=" + value);
	}
	std::vector<char*> envp = c_argv(entries);
	std::vector<std::string> words = {path};
	words.insert(words.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv = c_argv(words);
	int out[2], err[2];
	// After a return here fPid is still -1 and no reader runs, so WaitForExit gives -1 and the
	// destructor has nothing to kill or join.
	if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
		return;
	fPid = fork();
	if (fPid == 0) {
		dup2(out[1], 1);
		dup2(err[1], 2);
		close(out[0]);
		close(out[1]);
		close(err[0]);
		close(err[1]);
		// As a desktop session starts it, whatever the test's runner ignores.
		for (int number : {SIGTERM, SIGHUP, SIGINT})
			signal(number, SIG_DFL);
		// A tool by its name, as a shell finds it.
		execvpe(path.c_str(), argv.data(), envp.data());
		_exit(127);
	}
	close(out[1]);
	close(err[1]);
	// Each pipe has its own reader, so a program that writes a lot to one stream cannot block
	// while the test waits on the other.
	fOutReader = std::thread(&Program::Read, this, out[0], &fOutput);
	fErrReader = std::thread(&Program::Read, this, err[0], &fErrors);
}

Program::~Program()
{
	// Killing comes before joining: a reader returns only when the write end of its pipe is
	// closed. The joins are required, since destroying a joinable std::thread terminates the
	// process.
	if (fPid > 0 && !fEnded) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	if (fOutReader.joinable())
		fOutReader.join();
	if (fErrReader.joinable())
		fErrReader.join();
}

void
Program::Read(int fd, std::string* into)
{
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)) {
		if (got > 0) {
			// The lock is held for the append alone, not for the blocking read, so Lines and
			// Errors can run while the program is silent.
			std::lock_guard<std::mutex> guard(fLock);
			into->append(buffer, got);
		}
	}
	close(fd);
}

std::vector<std::string>
Program::Lines()
{
	std::lock_guard<std::mutex> guard(fLock);
	std::vector<std::string> lines;
	std::istringstream stream(fOutput);
	std::string line;
	while (std::getline(stream, line))
		lines.push_back(line);
	// A line still being written is not a line yet.
	if (!fOutput.empty() && fOutput.back() != '\n' && !lines.empty())
		lines.pop_back();
	return lines;
}

std::string
Program::Errors()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fErrors;
}

bool
Program::WaitForLines(size_t count, milliseconds deadline)
{
	return wait_until([&] { return Lines().size() >= count; }, deadline);
}

int
Program::WaitForExit(milliseconds deadline)
{
	if (fPid <= 0)
		return -1;
	// The pid is collected only once; later calls return the stored status.
	if (!fEnded)
		fStatus = reap(fPid, deadline, &fEnded);
	// The output is complete once the program has gone.
	if (fOutReader.joinable())
		fOutReader.join();
	if (fErrReader.joinable())
		fErrReader.join();
	return fStatus;
}

std::vector<std::string>
visible_windows(pid_t pid)
{
	std::string out = run_tool({"xdotool", "search", "--onlyvisible", "--pid",
		std::to_string(pid)});
	std::vector<std::string> windows;
	std::istringstream stream(out);
	std::string line;
	while (std::getline(stream, line)) {
		if (!line.empty())
			windows.push_back(line);
	}
	return windows;
}

std::string
window_name(const std::string& window)
{
	std::string name = run_tool({"xdotool", "getwindowname", window});
	while (!name.empty() && name.back() == '\n')
		name.pop_back();
	return name;
}

bool
window_geometry(const std::string& window, WindowGeometry* geometry)
{
	std::string info = run_tool({"xwininfo", "-id", window});
	// Takes the number after the first occurrence of label; atoi skips the spaces between. A
	// missing label stops the chain below, with the fields before it already written.
	auto field = [&](const char* label, int* value) {
		size_t at = info.find(label);
		if (at == std::string::npos)
			return false;
		*value = atoi(info.c_str() + at + strlen(label));
		return true;
	};
	return field("Absolute upper-left X:", &geometry->x)
		&& field("Absolute upper-left Y:", &geometry->y)
		&& field("Width:", &geometry->width) && field("Height:", &geometry->height);
}

namespace {

// Put together byte by byte, so neither the host's byte order nor alignment matters. The caller
// must make sure that four bytes exist from at on.
uint32_t
big_endian(const std::string& data, size_t at)
{
	const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + at;
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

int
shift_of(uint32_t mask)
{
	int shift = 0;
	// For 0xff0000 this runs 16 times. The test for 0 keeps an empty mask from looping forever.
	while (mask != 0 && (mask & 1) == 0) {
		mask >>= 1;
		shift++;
	}
	return shift;
}

}

bool
capture_window(const std::string& window, Picture* picture)
{
	std::string data = run_tool({"xwd", "-silent", "-id", window});
	// The XWD header: 25 big-endian 32-bit fields, then the window's name.
	if (data.size() < 100 || big_endian(data, 4) != 7)
		return false;
	uint32_t headerSize = big_endian(data, 0);
	uint32_t format = big_endian(data, 8);
	uint32_t width = big_endian(data, 16);
	uint32_t height = big_endian(data, 20);
	uint32_t byteOrder = big_endian(data, 28);
	uint32_t bitsPerPixel = big_endian(data, 44);
	uint32_t bytesPerLine = big_endian(data, 48);
	uint32_t masks[3] = {big_endian(data, 56), big_endian(data, 60), big_endian(data, 64)};
	uint32_t colors = big_endian(data, 76);
	// Only what a 24-bit TrueColor server writes: pixels of four bytes, or of three once a
	// window of another visual (a Qt pop-up menu) has been on screen.
	if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
		return false;
	const uint32_t pixelBytes = bitsPerPixel / 8;
	// Rows may be longer than their pixels because of padding, so rows are stepped by
	// bytesPerLine, not by width.
	if (bytesPerLine < width * pixelBytes)
		return false;
	// The pixels follow the header and the colour table, whose entries take 12 bytes each.
	size_t start = headerSize + (size_t)colors * 12;
	if (data.size() < start + (size_t)bytesPerLine * height)
		return false;
	// Written only after all the checks, so a failed capture leaves the caller's picture as it
	// was.
	picture->width = width;
	picture->height = height;
	picture->pixels.resize((size_t)width * height);
	for (uint32_t y = 0; y < height; y++) {
		for (uint32_t x = 0; x < width; x++) {
			const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + start
				+ (size_t)y * bytesPerLine + x * pixelBytes;
			uint32_t value = 0;
			for (uint32_t i = 0; i < pixelBytes; i++) {
				// Byte order 0 puts the lowest byte first: 33 22 11 (hex) is shifted by 0, 8 and
				// 16 and gives 0x112233. In the other order three bytes are shifted by 16, 8 and
				// 0.
				uint32_t shift = byteOrder == 0 ? 8 * i : 8 * (pixelBytes - 1 - i);
				value |= (uint32_t)p[i] << shift;
			}
			Rgb& rgb = picture->pixels[(size_t)y * width + x];
			// With the mask 0xff0000, 0x112233 becomes 0x110000 and then 0x11.
			rgb.red = (value & masks[0]) >> shift_of(masks[0]);
			rgb.green = (value & masks[1]) >> shift_of(masks[1]);
			rgb.blue = (value & masks[2]) >> shift_of(masks[2]);
		}
	}
	return true;
}
