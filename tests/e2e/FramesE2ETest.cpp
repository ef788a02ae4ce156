// The clock's frames on a real X server, shown by its own Clocker thread in a real window of
// this process: the seconds are given through the face's clock, each frame is held (the
// Clocker waits for its semaphore) while the screen is read with xwd, and compared with
// faces the clock's own engine renders. The same for clocks sharing a window, as a shelf's
// replicants do, and while such clocks come and go. Also: an expose serves the last frame
// again, and windows that hide and go while frames are put raise no X error.
#include "FaceReference.h"
#include "XErrors.h"
#include "XSession.h"

#include "MorphodromeView.h"
#include "UtcTime.h"
#include "Waits.h"

#include <Application.h>
#include <Bitmap.h>
#include <Dragger.h>
#include <OS.h>
#include <Window.h>

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const BRect kFace(0, 0, 224, 64);
const bigtime_t kShowLimit = 20000000;

// The dragger's grip as the platform draws it, to find in the bottom-right corner.
Picture dragger_picture()
{
	BBitmap bitmap(BRect(0, 0, 7, 7), B_RGB32, true);
	BDragger* dragger = new BDragger(bitmap.Bounds(), NULL);
	bitmap.Lock();
	bitmap.AddChild(dragger);
	dragger->Draw(dragger->Bounds());
	bitmap.Unlock();
	Picture picture;
	picture.width = picture.height = 8;
	for (int y = 0; y < 8; y++) {
		const uint8* row = (const uint8*)bitmap.Bits() + y * bitmap.BytesPerRow();
		for (int x = 0; x < 8; x++)
			picture.pixels.push_back(Rgb{row[4 * x + 2], row[4 * x + 1], row[4 * x]});
	}
	return picture;
}

bool shows_dragger(const Picture& shot)
{
	static const Picture grip = dragger_picture();
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			if (!(shot.At(217 + x, 57 + y) == grip.At(x, y)))
				return false;
		}
	}
	return true;
}

// The part of a picture that a rectangle (both edges counted) covers.
Picture part_of(const Picture& shot, BRect rect)
{
	Picture part;
	part.width = rect.IntegerWidth() + 1;
	part.height = rect.IntegerHeight() + 1;
	for (int y = (int)rect.top; y <= (int)rect.bottom; y++) {
		for (int x = (int)rect.left; x <= (int)rect.right; x++)
			part.pixels.push_back(x < shot.width && y < shot.height ? shot.At(x, y) : Rgb{});
	}
	return part;
}

// The shelf's plain surface under its replicants.
class Surface : public BView {
public:
	explicit Surface(BRect frame) : BView(frame, "shelf", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetHighColor(kSurface.red, kSurface.green, kSurface.blue);
	}

	void Draw(BRect update) override { FillRect(update); }

	static constexpr Rgb kSurface{216, 216, 216};
};

class FramesE2ETest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(getenv("DISPLAY"), nullptr) << "run inside with-x-session.sh";
		setenv("TZ", "UTC0", 1);
		tzset();
		fApp = new BApplication("application/x-vnd.morphodrome-frames-test");
		ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			if (window->Lock())
				window->Quit();
		}
		delete fApp;
	}

	BWindow* NewWindow(BRect frame, const char* title)
	{
		BWindow* window = new BWindow(frame, title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
		fWindows.push_back(window);
		return window;
	}

	// A clock whose seconds this test gives, with its Clocker running.
	MorphodromeView* NewClock(BRect frame, const char* color, bool army)
	{
		return new MorphodromeView(frame, color, army, false,
			FaceClock{[this] { return fNow.load(); }, [](bigtime_t us) { snooze(us); }},
			MorphodromeView::kTickedByClocker);
	}

	// The window shown; its X window's id.
	std::string Shown(BWindow* window, const char* title)
	{
		window->Show();
		QWidget* widget = nullptr;
		EXPECT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled(title)) != nullptr; },
			kShowLimit));
		return widget != nullptr ? std::to_string(widget->winId()) : std::string();
	}

	// Such a clock in a shown window of its own; its X window's id.
	std::string ShowClock(const char* title)
	{
		fView = NewClock(kFace, "DeepPink", false);
		fClockWindow = NewWindow(BRect(200, 200, 424, 264), title);
		fClockWindow->AddChild(fView);
		return Shown(fClockWindow, title);
	}

	// A shelf: a window of 2 x 2 places, with clocks of the colours in the first of them,
	// side by side as the shelf lays its replicants out; its X window's id.
	std::string ShowShelf(const char* title, const std::vector<const char*>& colors)
	{
		fShelf = NewWindow(BRect(100, 100, 549, 229), title);
		fSurface = new Surface(fShelf->Bounds());
		fShelf->AddChild(fSurface);
		for (size_t i = 0; i < colors.size(); i++)
			AddToShelf(i, colors[i]);
		return Shown(fShelf, title);
	}

	static BRect Place(size_t i)
	{
		return kFace.OffsetToCopy(225 * (i % 2), 65 * (i / 2));
	}

	// A clock on the shelf at place i, every other one in 24-hour form; the window locked
	// or not yet shown.
	MorphodromeView* AddToShelf(size_t i, const char* color)
	{
		MorphodromeView* clock = NewClock(kFace, color, i % 2 == 1);
		clock->MoveTo(Place(i).LeftTop());
		fSurface->AddChild(clock);
		fShelfClocks.push_back(clock);
		fColors[clock] = color;
		return clock;
	}

	// Holds a running Clocker between two frames.
	static void Hold(MorphodromeView* view)
	{
		ASSERT_EQ(acquire_sem(view->ClockSem()), B_OK);
	}

	// Moves held clocks on to the end of a morph, where every tick pauses: the tick that
	// begins the next second then pauses first, as in the running clock.
	void ToTheEndOfTheMorph(const std::vector<MorphodromeView*>& views)
	{
		for (MorphodromeView* view : views) {
			for (int i = 0; i < 12 && view->Face().MorphProgress() != 1.0f; i++)
				NextFrame(view);
			ASSERT_EQ(view->Face().MorphProgress(), 1.0f);
		}
	}

	// Lets the Clocker make one more frame, and holds it there. It must be waiting for the
	// semaphore first, or this thread would take it back at once. A taker queued behind it
	// gets the semaphore back as soon as that one frame is done: this thread, slowed down
	// between its release and an acquire of its own, could let the Clocker make a second.
	void NextFrame() { NextFrame(fView); }
	void NextFrame(MorphodromeView* view)
	{
		sem_id sem = view->ClockSem();
		auto waiting = [sem](int32 waiters) {
			return PollUntil([=] {
				int32 count = 0;
				return get_sem_count(sem, &count) == B_OK && count <= -waiters;
			});
		};
		ASSERT_TRUE(waiting(1));
		status_t taken = B_ERROR;
		std::thread taker([&] { taken = acquire_sem(sem); });
		bool queued = waiting(2);
		release_sem(sem);
		taker.join();
		ASSERT_TRUE(queued);
		ASSERT_EQ(taken, B_OK);
	}

	// The face of a held clock's texts at that progress, as the engine renders it.
	Picture FaceOf(MorphodromeView* view, float progress)
	{
		const char* color = fColors.count(view) ? fColors[view] : "DeepPink";
		auto it = fReferences.find(color);
		if (it == fReferences.end())
			it = fReferences.emplace(color, std::make_unique<FaceReference>(color)).first;
		const ClockFace& face = view->Face();
		return it->second->Render(face.CurrentText(), face.NextText(), progress);
	}

	// The window shows the frame the held Clocker made last, with the dragger over it.
	bool ShowsHeldFrame(const std::string& window)
	{
		return ShowsFrame(window, fView->Face().MorphProgress());
	}

	bool ShowsFrame(const std::string& window, float progress)
	{
		Picture expected = FaceOf(fView, progress);
		return WaitFor([&] {
			Picture shot;
			return capture_window(window, &shot) && same_face(shot, expected)
				&& shows_dragger(shot);
		}, kShowLimit);
	}

	// Every clock of the shelf shows its frame at the progress given for it, each in its
	// place with its dragger; the rest of the shelf is its surface.
	bool ShelfShows(const std::string& window, const std::vector<float>& progress)
	{
		std::vector<Picture> expected;
		for (size_t i = 0; i < fShelfClocks.size(); i++)
			expected.push_back(FaceOf(fShelfClocks[i], progress[i]));
		return WaitFor([&] {
			Picture shot;
			if (!capture_window(window, &shot) || shot.width != 450 || shot.height != 130)
				return false;
			std::vector<bool> covered(4, false);
			for (size_t i = 0; i < fShelfClocks.size(); i++) {
				BRect place = fShelfClocks[i]->Frame();
				Picture part = part_of(shot, place);
				if (!same_face(part, expected[i]) || !shows_dragger(part))
					return false;
				covered[(size_t)(place.left / 225 + 2 * (place.top / 65))] = true;
			}
			for (size_t i = 0; i < 4; i++) {
				if (covered[i])
					continue;
				Picture part = part_of(shot, Place(i));
				for (const Rgb& pixel : part.pixels) {
					if (!(pixel == Surface::kSurface))
						return false;
				}
			}
			return true;
		}, kShowLimit);
	}

	std::vector<float> Progresses()
	{
		std::vector<float> values;
		for (MorphodromeView* view : fShelfClocks)
			values.push_back(view->Face().MorphProgress());
		return values;
	}

	BApplication* fApp = nullptr;
	std::vector<BWindow*> fWindows;
	BWindow* fClockWindow = nullptr;
	MorphodromeView* fView = nullptr;
	BWindow* fShelf = nullptr;
	BView* fSurface = nullptr;
	std::vector<MorphodromeView*> fShelfClocks;
	std::map<MorphodromeView*, const char*> fColors;
	std::map<std::string, std::unique_ptr<FaceReference>> fReferences;
	std::atomic<time_t> fNow{utc(2024, 3, 5, 9, 59, 58)};
};

}  // namespace

// Five digits flow at once, every frame of the second on time, and then the next second.
// The second begins after the pause at the end of the morph before, as in the running clock;
// the tick that comes at once after the pause moves the morph on and shows nothing, so
// that the pause's frame, the whole of 09:59:59, stays until the next.
TEST_F(FramesE2ETest, NineFiftyNineFlowsIntoTenFrameByFrame)
{
	std::string window = ShowClock("Top of the hour");
	ASSERT_FALSE(window.empty());
	Hold(fView);
	ToTheEndOfTheMorph({fView});
	fNow = utc(2024, 3, 5, 9, 59, 59);

	std::vector<float> seen;
	for (size_t i = 0; i < tick_progresses().size(); i++) {
		NextFrame();
		const ClockFace& face = fView->Face();
		ASSERT_STREQ(face.CurrentText(), "09:59:59");
		ASSERT_STREQ(face.NextText(), "10:00:00");
		seen.push_back(face.MorphProgress());
		if (i == 1) {
			// Nothing was put: once the X server has taken all that was sent, the window
			// still shows the pause's frame.
			xcb_connection_t* c = XErrors::Connection();
			free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
			Picture shot;
			ASSERT_TRUE(capture_window(window, &shot));
			EXPECT_TRUE(same_face(shot, FaceOf(fView, 0.0f)))
				<< "the tick after the pause showed a frame";
		} else {
			EXPECT_TRUE(ShowsHeldFrame(window)) << "at progress " << face.MorphProgress();
		}
	}
	// From the whole of 09:59:59 to the whole of 10:00:00, the last after the pause.
	EXPECT_EQ(seen, tick_progresses());

	fNow = utc(2024, 3, 5, 10, 0, 0);
	NextFrame();
	EXPECT_STREQ(fView->Face().CurrentText(), "10:00:00");
	EXPECT_STREQ(fView->Face().NextText(), "10:00:01");
	EXPECT_EQ(fView->Face().MorphProgress(), 0.0f);
	EXPECT_TRUE(ShowsHeldFrame(window));
	NextFrame();
	EXPECT_EQ(fView->Face().MorphProgress(), 0.1f);
	EXPECT_TRUE(ShowsFrame(window, 0.0f));
	NextFrame();
	EXPECT_TRUE(ShowsHeldFrame(window));
	release_sem(fView->ClockSem());
}

// Clocks that share a window, as a shelf's replicants do, each of its own colour and hour
// form: every frame of a second, each clock against the engine's, as the window shows
// them together.
TEST_F(FramesE2ETest, ClocksSharingAWindowShowEveryFrameOfTheSecond)
{
	std::string window = ShowShelf("Shelf of three", {"DeepPink", "Orange", "SkyBlue"});
	ASSERT_FALSE(window.empty());
	for (MorphodromeView* clock : fShelfClocks)
		Hold(clock);
	ToTheEndOfTheMorph(fShelfClocks);
	// 12:59:59 -> 13:00:00, or 01:00:00 in 12-hour form.
	fNow = utc(2024, 3, 5, 12, 59, 59);
	for (size_t i = 0; i < tick_progresses().size(); i++) {
		for (MorphodromeView* clock : fShelfClocks)
			NextFrame(clock);
		for (MorphodromeView* clock : fShelfClocks)
			ASSERT_EQ(clock->Face().MorphProgress(), tick_progresses()[i]);
		ASSERT_STREQ(fShelfClocks[0]->Face().NextText(), "01:00:00");
		ASSERT_STREQ(fShelfClocks[1]->Face().NextText(), "13:00:00");
		// After the pause, the pause's frame stands.
		float shown = i == 1 ? 0.0f : tick_progresses()[i];
		EXPECT_TRUE(ShelfShows(window, std::vector<float>(3, shown))) << "frame " << i;
	}
	fNow = utc(2024, 3, 5, 13, 0, 0);
	for (MorphodromeView* clock : fShelfClocks)
		NextFrame(clock);
	EXPECT_STREQ(fShelfClocks[2]->Face().CurrentText(), "01:00:00");
	EXPECT_TRUE(ShelfShows(window, Progresses()));
	for (MorphodromeView* clock : fShelfClocks)
		release_sem(clock->ClockSem());
}

// While the others tick, one clock goes (its Clocker ends, its place shows the surface) and
// another comes; all then show each frame of the next second.
TEST_F(FramesE2ETest, ClocksComeAndGoWhileTheOthersTick)
{
	std::string window = ShowShelf("Shelf coming and going", {"DeepPink", "Orange", "SkyBlue"});
	ASSERT_FALSE(window.empty());
	auto runs = [](thread_id clocker) {
		thread_info info;
		return get_thread_info(clocker, &info) == B_OK;
	};
	auto ticks = [](MorphodromeView* clock) {
		float before = clock->Face().MorphProgress();
		return WaitFor([&] { return clock->Face().MorphProgress() != before; }, kShowLimit);
	};

	MorphodromeView* going = fShelfClocks[1];
	thread_id clocker = going->ClockThread();
	ASSERT_TRUE(fShelf->Lock());
	going->RemoveSelf();
	delete going;
	fShelfClocks.erase(fShelfClocks.begin() + 1);
	fShelf->Unlock();
	EXPECT_FALSE(runs(clocker));
	for (MorphodromeView* clock : fShelfClocks)
		EXPECT_TRUE(ticks(clock));

	ASSERT_TRUE(fShelf->Lock());
	MorphodromeView* coming = AddToShelf(3, "Gold");
	fShelf->Unlock();
	for (MorphodromeView* clock : fShelfClocks)
		EXPECT_TRUE(ticks(clock));

	for (MorphodromeView* clock : fShelfClocks)
		Hold(clock);
	EXPECT_TRUE(ShelfShows(window, Progresses()));
	ToTheEndOfTheMorph(fShelfClocks);
	fNow = utc(2024, 3, 5, 10, 0, 0);
	for (int frame = 0; frame < 4; frame++) {
		for (MorphodromeView* clock : fShelfClocks)
			NextFrame(clock);
		float shown = frame == 1 ? 0.0f : fShelfClocks[0]->Face().MorphProgress();
		EXPECT_TRUE(ShelfShows(window, std::vector<float>(fShelfClocks.size(), shown)))
			<< "frame " << frame;
	}
	EXPECT_STREQ(coming->Face().CurrentText(), "10:00:00");
	for (MorphodromeView* clock : fShelfClocks)
		release_sem(clock->ClockSem());
}

// Another window moved over the clock and away: what it covered is the last frame again,
// though the Clocker, held, makes no new one.
TEST_F(FramesE2ETest, WhatAnotherWindowUncoversIsTheLastFrame)
{
	std::string window = ShowClock("Uncovered");
	ASSERT_FALSE(window.empty());
	BWindow* cover = NewWindow(BRect(700, 600, 999, 799), "Cover");
	cover->Show();
	ASSERT_TRUE(WaitFor([&] { return ShownWidgetTitled("Cover") != nullptr; }, kShowLimit));
	// Focus settles first: the clock's widget repaints itself when it loses it.
	cover->Activate();
	ASSERT_TRUE(WaitFor([&] {
		if (!cover->Lock())
			return false;
		bool active = cover->IsActive();
		cover->Unlock();
		return active;
	}, kShowLimit));

	ASSERT_EQ(acquire_sem(fView->ClockSem()), B_OK);
	fNow = utc(2024, 3, 5, 9, 59, 59);
	for (int i = 0; i < 4; i++)
		NextFrame();
	ASSERT_TRUE(ShowsHeldFrame(window));

	cover->MoveTo(150, 150);
	EXPECT_TRUE(WaitFor([&] {
		Picture shot;
		return capture_window(window, &shot) && !shows_dragger(shot);
	}, kShowLimit)) << "the other window never covered the clock";
	// Elsewhere again: back where it was might look to Qt like no move at all.
	cover->MoveTo(800, 700);
	EXPECT_TRUE(ShowsHeldFrame(window));
	release_sem(fView->ClockSem());
}

// Hidden, shown again and closed at any moment of the Clocker's cycle, windows never get a
// put after they are gone, nor one with a graphics context already freed.
TEST_F(FramesE2ETest, WindowsHidingAndGoingWhileFramesArePutRaiseNoXError)
{
	XErrors errors;
	// The count sees errors: a graphics context that does not exist.
	xcb_free_gc(XErrors::Connection(), 0x7fffffff);
	xcb_flush(XErrors::Connection());
	ASSERT_TRUE(WaitFor([&] { return errors.Count() == 1; }, kShowLimit));

	std::mt19937 random(18);
	std::uniform_int_distribution<int> jitter(0, 150000);
	auto pause = [&] {
		bigtime_t until = system_time() + jitter(random);
		WaitFor([&] { return system_time() >= until; });
	};
	for (int i = 0; i < 4; i++) {
		std::string title = "Going " + std::to_string(i);
		BWindow* window = NewWindow(BRect(100 + 30 * i, 400, 324 + 30 * i, 464), title.c_str());
		window->AddChild(new MorphodromeView(kFace, "Orange", false, false));
		window->Show();
		ASSERT_TRUE(WaitFor([&] { return ShownWidgetTitled(title.c_str()) != nullptr; },
			kShowLimit));
		for (int j = 0; j < 3; j++) {
			pause();
			window->Hide();
			pause();
			window->Show();
		}
		pause();
		ASSERT_TRUE(window->Lock());
		window->Quit();
		fWindows.pop_back();
		ASSERT_TRUE(WaitFor([&] { return WidgetTitled(title.c_str()) == nullptr; },
			kShowLimit));
	}
	EXPECT_FALSE(errors.MoreThan(1)) << errors.Count() - 1 << " X errors";
}
