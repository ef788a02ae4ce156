// Driving the real program inside an X session: starting it, reading its output, finding
// its windows, pressing keys and taking pictures through the X tools.
#ifndef X_SESSION_H
#define X_SESSION_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

using std::chrono::milliseconds;

// Polls until condition holds or the deadline passes; true when it held.
bool wait_until(const std::function<bool()>& condition, milliseconds deadline);

// Runs a program to its end (at most 20 s) and returns what it wrote to standard output;
// *status gets its exit status, or -1.
std::string run_tool(const std::vector<std::string>& argv, int* status = nullptr);

// The program under test, started with the given environment changes (an empty value
// removes the variable) and arguments. Standard output is collected line by line.
class Program {
public:
	Program(const std::string& path, const std::map<std::string, std::string>& env,
		const std::vector<std::string>& arguments = {});
	~Program();

	pid_t Pid() const { return fPid; }
	std::vector<std::string> Lines();
	std::string Errors();
	bool WaitForLines(size_t count, milliseconds deadline);
	// The exit status, or -1 when the program did not end in time (it is then killed).
	int WaitForExit(milliseconds deadline);

private:
	void Read(int fd, std::string* into);

	pid_t fPid;
	bool fEnded;
	int fStatus;
	std::mutex fLock;
	std::string fOutput;
	std::string fErrors;
	std::thread fOutReader;
	std::thread fErrReader;
};

struct WindowGeometry {
	int x, y, width, height;
};

// X window ids of the program's visible windows (those that carry its pid).
std::vector<std::string> visible_windows(pid_t pid);
std::string window_name(const std::string& window);
// The client area, in root coordinates.
bool window_geometry(const std::string& window, WindowGeometry* geometry);

struct Rgb {
	uint8_t red, green, blue;
	bool operator==(const Rgb& o) const
	{
		return red == o.red && green == o.green && blue == o.blue;
	}
	bool operator<(const Rgb& o) const
	{
		return (red << 16 | green << 8 | blue) < (o.red << 16 | o.green << 8 | o.blue);
	}
};

struct Picture {
	int width = 0, height = 0;
	std::vector<Rgb> pixels;
	Rgb At(int x, int y) const { return pixels[y * width + x]; }
};

// The window's contents, through xwd.
bool capture_window(const std::string& window, Picture* picture);

#endif
