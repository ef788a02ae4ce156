// The whole program natively under a real Wayland compositor, with no X server: sway on its
// headless backend, its output read through grim, presses made with sway's own seat
// commands on a pointer of the test's, keys typed by wtype. The face is compared with faces
// this process renders with the clock's own code; the compositor places the windows, and
// the stored frame stays as it was.
#include "ClockSession.h"
#include "CountOf.h"
#include "FaceReference.h"
#include "WaylandSession.h"

#include <TypeConstants.h>
#include <libprefs.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

namespace {

const char kClockTitle[] = "Morphodrome";
const char kOptionsTitle[] = "Morphodrome Settings";

class WaylandE2ETest : public ClockSession {
protected:
	void SetUp() override
	{
		ClockSession::SetUp();
		ASSERT_EQ(getenv("DISPLAY"), nullptr) << "run inside with-wayland-session.sh";
		UseAfternoonZone();
	}

	std::map<std::string, std::string> Environment() const
	{
		std::map<std::string, std::string> env = ClockSession::Environment();
		// Under the address sanitizer, its note of the leaks it ignored stays out of stderr.
		env["LSAN_OPTIONS"] += ":print_suppressions=0";
		return env;
	}

	void StoreFrame(BRect frame)
	{
		WithSettings([&](PrefSet* set) {
			ASSERT_EQ(PREFSetData(set, "Morphodrome", &frame, 16, B_RECT_TYPE), B_OK);
		}, true);
	}

	// Polls pictures of the view until test holds.
	bool ViewShows(const View& view, const std::function<bool(const Picture&)>& test,
		milliseconds deadline)
	{
		return wait_until([&] {
			Picture shot;
			return capture_view(view, &shot) && test(shot);
		}, deadline);
	}

	int CountViews(Program& program, const char* title)
	{
		int count = 0;
		for (const View& view : program_views(program.Pid()))
			count += view.name == title;
		return count;
	}
};

std::string
frame_line(BRect frame)
{
	char line[96];
	snprintf(line, sizeof(line), "BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)", frame.left,
		frame.top, frame.right, frame.bottom);
	return line;
}

}  // namespace

// The compositor puts the window where it likes; the clock keeps the frame it had stored,
// byte for byte, a stored size unlike its own included, and at a first start stores where it
// asked to be. SIGTERM, as a session's end sends it, quits as closing the window does.
TEST_F(WaylandE2ETest, TheFaceIsTheEnginesAndTheStoredFrameStaysAsItWas)
{
	WithSettings([](PrefSet* set) {
		char name[64] = "DeepPink";
		ASSERT_EQ(PREFSetData(set, "numColor", name, 64, B_STRING_TYPE), B_OK);
	}, true);
	struct Case {
		std::optional<BRect> stored;
		BRect kept;
	} cases[] = {
		{std::nullopt, BRect(50, 50, 274, 114)},
		{BRect(320, 240, 600, 400), BRect(320, 240, 600, 400)},
		{BRect(2000, 1500, 2224, 1564), BRect(2000, 1500, 2224, 1564)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(frame_line(c.kept));
		if (c.stored)
			StoreFrame(*c.stored);
		Program program(MORPHODROME_PROGRAM, Environment());
		View view;
		ASSERT_TRUE(wait_for_view(program.Pid(), kClockTitle, &view, kStart))
			<< program.Errors();
		EXPECT_EQ(view.width, 225);
		EXPECT_EQ(view.height, 65);
		EXPECT_TRUE(ViewShows(view, [](const Picture& shot) {
			return shows_time(shot, "DeepPink", false);
		}, kStart)) << "no face of the time on the output";

		kill(program.Pid(), SIGTERM);
		ASSERT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
		std::vector<std::string> lines = program.Lines();
		ASSERT_GE(lines.size(), 4u);
		EXPECT_EQ(lines[3], frame_line(c.kept));
		EXPECT_EQ(StoredFrame(), c.kept);
		WithSettings([](PrefSet* set) {
			const void* data;
			ssize_t size;
			type_code type;
			ASSERT_EQ(PREFGetData(set, "numColor", &data, &size, &type), B_OK);
			EXPECT_STREQ(static_cast<const char*>(data), "DeepPink");
			EXPECT_EQ(PREFGetData(set, "armytime", &data, &size, &type), B_OK);
		}, false);
	}
}

// A primary press shows the date; a secondary one opens the options window, wherever the
// compositor puts it, whose check box turns the face to 24-hour time at once, kept at quit.
TEST_F(WaylandE2ETest, PressesShowTheDateAndOpenTheOptionsWindow)
{
	StoreFlag("ButtonOneShowsDate", true);
	VirtualPointer pointer;
	ASSERT_TRUE(pointer.IsValid()) << "the compositor made no virtual pointer";
	Program program(MORPHODROME_PROGRAM, Environment());
	View clock;
	ASSERT_TRUE(wait_for_view(program.Pid(), kClockTitle, &clock, kStart)) << program.Errors();
	auto time12 = [](const Picture& shot) { return shows_time(shot, "", false); };
	ASSERT_TRUE(ViewShows(clock, time12, kStart)) << "no 12-hour time on the face";

	// Held down as a hand holds it: the view reads the buttons 20 ms after the press.
	ASSERT_TRUE(pointer.MoveTo(clock.x + 100, clock.y + 30));
	ASSERT_TRUE(pointer.Press("button1"));
	EXPECT_TRUE(ViewShows(clock, [](const Picture& shot) { return shows_date(shot, ""); },
		milliseconds(3000))) << "the date never showed";
	ASSERT_TRUE(pointer.Release("button1"));
	EXPECT_TRUE(ViewShows(clock, time12, milliseconds(4000))) << "the time did not come back";
	EXPECT_EQ(CountViews(program, kOptionsTitle), 0);

	ASSERT_TRUE(pointer.MoveTo(clock.x + 100, clock.y + 30));
	ASSERT_TRUE(pointer.Click("button3"));
	View options;
	ASSERT_TRUE(wait_for_view(program.Pid(), kOptionsTitle, &options, kStart))
		<< "no options window";
	EXPECT_EQ(options.width, 241);
	EXPECT_EQ(options.height, 141);
	// Its first check box, "Show 24 hour time", in the window's own coordinates.
	ASSERT_TRUE(pointer.MoveTo(options.x + 20, options.y + 20));
	ASSERT_TRUE(pointer.Click("button1"));
	// The options window may lie over the clock: the compositor placed both.
	ASSERT_TRUE(sway_command("[title=\"^Morphodrome Settings$\"] move position 0 0"));
	EXPECT_TRUE(ViewShows(clock, [](const Picture& shot) {
		return shows_time(shot, "", true);
	}, milliseconds(4000))) << "no 24-hour time after the check box";

	kill(program.Pid(), SIGTERM);
	ASSERT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	WithSettings([](PrefSet* set) {
		const void* data;
		ssize_t size;
		type_code type;
		ASSERT_EQ(PREFGetData(set, "armytime", &data, &size, &type), B_OK);
		EXPECT_EQ(*static_cast<const uint8*>(data), 1);
	}, false);
}

// The keys, typed by a virtual keyboard: Ctrl+A shows the About box, Ctrl+Q quits.
TEST_F(WaylandE2ETest, TheShortcutsShowTheAboutBoxAndQuit)
{
	VirtualKeyboard keyboard;
	ASSERT_TRUE(keyboard.IsValid()) << "the compositor's seat has no keyboard";
	Program program(MORPHODROME_PROGRAM, Environment());
	View clock;
	ASSERT_TRUE(wait_for_view(program.Pid(), kClockTitle, &clock, kStart)) << program.Errors();
	ASSERT_TRUE(sway_command("[title=\"^Morphodrome$\"] focus"));
	keyboard.Type({"-M", "ctrl", "a", "-m", "ctrl"});
	EXPECT_TRUE(wait_until([&] { return program_views(program.Pid()).size() == 2; }, kStart))
		<< "no About box";
	ASSERT_TRUE(sway_command("[title=\"^Morphodrome$\"] focus"));
	keyboard.Type({"-M", "ctrl", "q", "-m", "ctrl"});
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	EXPECT_EQ(StoredFrame(), BRect(50, 50, 274, 114));
}

// The shelf natively too: a clock dragged by its dragger onto it, through the compositor's
// drag and drop, lands there and runs. The desktop needs X's window types and says so.
TEST_F(WaylandE2ETest, TheShelfTakesADraggedClockAndTheDesktopNeedsX)
{
	Program desktop(MORPHODROME_SHELF, Environment(), {"--desktop"});
	EXPECT_EQ(desktop.WaitForExit(kQuit), 1);
	EXPECT_EQ(desktop.Errors(),
		"morphodrome-shelf: the desktop needs an X display (XWayland under Wayland)\n");

	VirtualPointer pointer;
	ASSERT_TRUE(pointer.IsValid()) << "the compositor made no virtual pointer";
	Program shelf(MORPHODROME_SHELF, Environment());
	View shelfView;
	ASSERT_TRUE(wait_for_view(shelf.Pid(), "Shelf: 0 replicants", &shelfView, kStart))
		<< shelf.Errors();
	std::map<std::string, std::string> env = Environment();
	env["MORPHODROME_DRAG_TRACE"] = "1";
	Program program(MORPHODROME_PROGRAM, env);
	View clock;
	ASSERT_TRUE(wait_for_view(program.Pid(), kClockTitle, &clock, kStart)) << program.Errors();

	ASSERT_TRUE(ViewShows(clock, [](const Picture& shot) {
		return shows_time(shot, "", false);
	}, kStart)) << "no face on the output";

	// From the dragger, the face's bottom-right 8 x 8, to a part of the shelf the clock
	// leaves free. Pressed again should the press come before the window takes it. A drop
	// that races the compositor's drag and drop on a loaded machine ends "not taken", and the
	// clock stays; the drag is then made again, as a user would.
	auto count = [&](const char* line) { return count_of(program.Errors(), line); };
	auto shelfHoldsOne = [&] {
		for (const View& view : program_views(shelf.Pid()))
			if (view.name == "Shelf: 1 replicant")
				return true;
		return false;
	};
	int toX = shelfView.x + 40, toY = shelfView.y + 40;
	bool landed = false;
	for (int attempt = 0; attempt < 3 && !landed; attempt++) {
		size_t armedBefore = count("drag: armed"), acceptedBefore = count("drag: accepted");
		size_t refusedBefore = count("drag: not taken");
		ASSERT_TRUE(wait_until([&] {
			if (!pointer.MoveTo(clock.x + 221, clock.y + 61) || !pointer.Press("button1"))
				return false;
			if (wait_until([&] { return count("drag: armed") > armedBefore; },
					milliseconds(2000)))
				return true;
			pointer.Release("button1");
			return false;
		}, kStart)) << "the press on the dragger armed no drag";
		pointer.GlideTo(toX, toY);
		ASSERT_TRUE(wait_until([&] {
			// Once more on the spot, for a drag that started late on a loaded machine.
			pointer.GlideTo(toX + 1, toY);
			pointer.GlideTo(toX, toY);
			return count("drag: accepted") > acceptedBefore;
		}, kStart)) << "the shelf took no drag: " << program.Errors();
		ASSERT_TRUE(pointer.Release("button1"));
		ASSERT_TRUE(wait_until([&] {
			landed = shelfHoldsOne();
			return landed || count("drag: not taken") > refusedBefore;
		}, kStart)) << shelf.Errors() << program.Errors();
	}
	EXPECT_TRUE(landed) << shelf.Errors() << program.Errors();

	kill(program.Pid(), SIGTERM);
	EXPECT_EQ(program.WaitForExit(kQuit), 0) << program.Errors();
	kill(shelf.Pid(), SIGTERM);
	EXPECT_EQ(shelf.WaitForExit(kQuit), 0) << shelf.Errors();
}
