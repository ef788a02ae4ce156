// The platform's standard keys in every window of the running clock, pressed for real:
// Command+W closes the window it is pressed in, Command+Q quits the program from any of
// them, and the About box takes Escape for "OK" and Enter for its default, "Webpage".
#include "ClockSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

class ShortcutsE2ETest : public ClockSession {
protected:
	void SetUp() override
	{
		ClockSession::SetUp();
		// The web browser: a stand-in that notes the addresses it is asked to open.
		fBrowser = fRoot + "/browser";
		std::ofstream(fBrowser) << "#!/bin/sh\necho \"$@\" >> '" << Opened() << "'\n";
		chmod(fBrowser.c_str(), 0755);
	}

	std::map<std::string, std::string> Environment() const
	{
		std::map<std::string, std::string> env = ClockSession::Environment();
		env["BROWSER"] = fBrowser;
		return env;
	}

	std::string Opened() const { return fRoot + "/opened"; }
	std::string OpenedAddresses() const
	{
		std::ifstream file(Opened());
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}

	bool Gone(Program& program, const std::string& window)
	{
		return wait_until([&] {
			std::vector<std::string> shown = visible_windows(program.Pid());
			return std::find(shown.begin(), shown.end(), window) == shown.end();
		}, kStart);
	}

	std::string fBrowser;
};

}

TEST_F(ShortcutsE2ETest, CommandWClosesEachWindowAndTheAboutBoxTakesItsKeys)
{
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << program.Errors();

	std::string options = OpenOptions(program, clock);
	ASSERT_FALSE(options.empty()) << "no options window";
	PressKeys(options, "ctrl+w");
	EXPECT_TRUE(Gone(program, options)) << "Command+W left the options window open";

	// Closed without an answer, and with "OK": no browser either way.
	for (const char* keys : {"ctrl+w", "Escape"}) {
		SCOPED_TRACE(keys);
		std::string about = OpenAbout(program, clock);
		ASSERT_FALSE(about.empty()) << "no About box";
		PressKeys(about, keys);
		EXPECT_TRUE(Gone(program, about));
	}
	// Enter presses the default button, "Webpage".
	std::string about = OpenAbout(program, clock);
	ASSERT_FALSE(about.empty()) << "no About box";
	PressKeys(about, "Return");
	EXPECT_TRUE(Gone(program, about));
	EXPECT_TRUE(wait_until([&] { return !OpenedAddresses().empty(); }, kStart));
	EXPECT_EQ(OpenedAddresses(), "http://www.korvane.com/Morphodrome\n");

	// In the clock's own window it ends the program, as its close box does.
	PressKeys(clock, "ctrl+w");
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	std::vector<std::string> lines = program.Lines();
	ASSERT_GE(lines.size(), 4u);
	EXPECT_EQ(lines[3], "BRect(l:50.0, t:50.0, r:274.0, b:114.0)");
	EXPECT_EQ(StoredFrame(), BRect(50, 50, 274, 114));
}

TEST_F(ShortcutsE2ETest, CommandQInAnyWindowQuitsTheProgramAndStoresItsSettings)
{
	enum Where { kClock, kOptions, kAbout };
	for (Where where : {kClock, kOptions, kAbout}) {
		SCOPED_TRACE(where);
		std::remove((Settings() + "/_LP_x-vnd.korvane-Morphodrome/settings").c_str());
		Program program(MORPHODROME_PROGRAM, Environment());
		std::string clock = WindowNamed(program, "Morphodrome");
		ASSERT_FALSE(clock.empty()) << program.Errors();
		std::string window = where == kClock ? clock
			: where == kOptions ? OpenOptions(program, clock) : OpenAbout(program, clock);
		ASSERT_FALSE(window.empty());
		PressKeys(window, "ctrl+q");
		EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
		EXPECT_EQ(StoredFrame(), BRect(50, 50, 274, 114));
		EXPECT_TRUE(OpenedAddresses().empty());
	}
}
