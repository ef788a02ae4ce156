// What the window manager is told of each of the clock's windows, read back from the X
// server: the clock on every virtual desktop, the options window and the About box (a
// dialog) on the current one only.
#include "ClockSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// A window's (or with an empty id, the root's) CARDINAL property; -1 when it has none.
long long
cardinal(const std::string& window, const char* property)
{
	std::vector<std::string> argv = {"xprop"};
	if (window.empty())
		argv.push_back("-root");
	else
		argv.insert(argv.end(), {"-id", window});
	argv.push_back(property);
	std::string line = run_tool(argv);
	size_t at = line.find("= ");
	return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 2);
}

// Whether a window's ATOM property lists the atom.
bool
has_atom(const std::string& window, const char* property, const std::string& atom)
{
	std::string line = run_tool({"xprop", "-id", window, property});
	size_t at = line.find("= ");
	if (at == std::string::npos)
		return false;
	std::stringstream atoms(line.substr(at + 2));
	std::string name;
	while (std::getline(atoms, name, ',')) {
		name.erase(0, name.find_first_not_of(' '));
		name.erase(name.find_last_not_of('\n') + 1);
		if (name == atom)
			return true;
	}
	return false;
}

using WindowHintsE2ETest = ClockSession;

}

TEST_F(WindowHintsE2ETest, TheClockIsOnEveryDesktopItsOtherWindowsOnTheCurrentOne)
{
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << program.Errors();
	// The sticky state as well where the window manager keeps it.
	std::string root = run_tool({"xprop", "-root", "_NET_SUPPORTED"});
	bool sticky = root.find("_NET_WM_STATE_STICKY") != std::string::npos;
	EXPECT_TRUE(wait_until([&] {
		return cardinal(clock, "_NET_WM_DESKTOP") == 0xffffffffLL
			&& (!sticky || has_atom(clock, "_NET_WM_STATE", "_NET_WM_STATE_STICKY"));
	}, kStart)) << run_tool({"xprop", "-id", clock, "_NET_WM_DESKTOP", "_NET_WM_STATE"});
	EXPECT_FALSE(has_atom(clock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));

	long long current = cardinal(std::string(), "_NET_CURRENT_DESKTOP");
	ASSERT_GE(current, 0);
	std::string options = OpenOptions(program, clock);
	ASSERT_FALSE(options.empty()) << "no options window";
	std::string about = OpenAbout(program, clock);
	ASSERT_FALSE(about.empty()) << "no About box";
	struct Case {
		const char* what;
		std::string window;
		bool dialog;
	} cases[] = {{"options", options, false}, {"About box", about, true}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_TRUE(wait_until([&] {
			return cardinal(c.window, "_NET_WM_DESKTOP") == current;
		}, kStart)) << run_tool({"xprop", "-id", c.window, "_NET_WM_DESKTOP"});
		EXPECT_FALSE(has_atom(c.window, "_NET_WM_STATE", "_NET_WM_STATE_STICKY"));
		EXPECT_EQ(has_atom(c.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"),
			c.dialog) << run_tool({"xprop", "-id", c.window, "_NET_WM_WINDOW_TYPE"});
	}

	CloseWindow(clock);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
}
