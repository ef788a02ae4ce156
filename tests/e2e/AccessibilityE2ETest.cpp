// The running clock read by a real screen reader's client over the desktop's accessibility
// bus: the time as the face shows it, changing once a second, the date while it shows, and
// the options window's controls by their labels.
#include "AccessibleClockSession.h"
#include "FaceReference.h"
#include "ScreenReader.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class AccessibilityE2ETest : public AccessibleClockSession {
protected:
	// The clock's text as the reader finds it, once it finds one.
	std::string ClockText(Program& program, milliseconds deadline = kStart)
	{
		std::string text;
		wait_until([&] {
			text = accessible_object(program.Pid(), "Morphodrome", "label", "Clock").text;
			return !text.empty();
		}, deadline);
		return text;
	}
};

// The texts of the seconds around now, in the given form.
std::set<std::string>
texts_around_now(std::string (*text)(time_t))
{
	std::set<std::string> texts;
	time_t now = time(NULL);
	for (time_t s = now - 3; s <= now + 1; s++)
		texts.insert(text(s));
	return texts;
}

std::string
twelve_hour(time_t second)
{
	return time_text(second, false);
}

}

TEST_F(AccessibilityE2ETest, TheReaderHearsTheTimeAsShownOnceASecondAndTheDateWhileItShows)
{
	StoreFlag("ButtonOneShowsDate", true);
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << program.Errors();

	std::string first = ClockText(program);
	ASSERT_FALSE(first.empty()) << "no label \"Clock\" in the clock's window";
	EXPECT_EQ(texts_around_now(twelve_hour).count(first), 1u) << first;
	std::string later;
	EXPECT_TRUE(wait_until([&] {
		later = ClockText(program);
		return !later.empty() && later != first;
	}, kStart)) << "the time read stayed " << first;
	EXPECT_EQ(texts_around_now(twelve_hour).count(later), 1u) << later;

	// Ten frames a second, one change a second: a change each frame would be thirty.
	int changes = text_changes(program.Pid(), 3);
	EXPECT_GE(changes, 1);
	EXPECT_LE(changes, 4);

	// A primary press, held: the date.
	WindowGeometry g;
	ASSERT_TRUE(window_geometry(clock, &g));
	PointerTo(g.x + 100, g.y + 30);
	run_tool({"xdotool", "mousedown", "1"});
	std::string date;
	EXPECT_TRUE(wait_until([&] {
		date = ClockText(program);
		return texts_around_now(date_text).count(date) == 1;
	}, kStart)) << "read " << date << " instead of the date";
	run_tool({"xdotool", "mouseup", "1"});

	CloseWindow(clock);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
}

TEST_F(AccessibilityE2ETest, TheOptionsWindowsControlsCarryTheirLabels)
{
	Program program(MORPHODROME_PROGRAM, Environment());
	std::string clock = WindowNamed(program, "Morphodrome");
	ASSERT_FALSE(clock.empty()) << program.Errors();
	WindowGeometry g;
	ASSERT_TRUE(window_geometry(clock, &g));
	PointerTo(g.x + 100, g.y + 30);
	run_tool({"xdotool", "click", "3"});
	ASSERT_FALSE(WindowNamed(program, "Morphodrome Settings").empty());

	struct Control {
		const char* role;
		const char* name;
	} controls[] = {
		{"check box", "Show 24 hour time"},
		{"check box", "Button 1 Shows Date"},
		{"menu bar", "Color of background"},
	};
	for (const Control& control : controls) {
		SCOPED_TRACE(control.name);
		EXPECT_TRUE(wait_until([&] {
			return accessible_object(program.Pid(), "Morphodrome Settings", control.role,
				control.name).role == control.role;
		}, kStart));
	}

	CloseWindow(clock);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
}
