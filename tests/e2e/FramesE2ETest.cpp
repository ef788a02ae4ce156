// The clock's frames on a real X server, shown by its own Clocker thread in a real window of
// this process: the seconds are given through the face's clock, each frame is held (the
// Clocker waits for its semaphore) while the screen is read with xwd, and compared with
// faces the clock's own engine renders. Also: an expose serves the last frame again, and
// windows that hide and go while frames are put raise no X error.
#include "FaceReference.h"
#include "XSession.h"

#include "MorphodromeView.h"
#include "Waits.h"

#include <Application.h>
#include <Bitmap.h>
#include <Dragger.h>
#include <OS.h>
#include <Window.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>

namespace {

const BRect kFace(0, 0, 224, 64);
const bigtime_t kShowLimit = 20000000;

time_t utc(int year, int month, int day, int hour, int minute, int second)
{
	struct tm t = {};
	t.tm_year = year - 1900;
	t.tm_mon = month - 1;
	t.tm_mday = day;
	t.tm_hour = hour;
	t.tm_min = minute;
	t.tm_sec = second;
	return timegm(&t);
}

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

// Counts the X server's errors for Qt's connection, which Qt would only log.
class XErrors : public QAbstractNativeEventFilter {
public:
	XErrors() { QCoreApplication::instance()->installNativeEventFilter(this); }
	~XErrors() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

	bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
	{
		if (type == "xcb_generic_event_t"
			&& static_cast<xcb_generic_event_t*>(message)->response_type == 0)
			fCount++;
		return false;
	}

	int Count() const { return fCount.load(); }

	// Whether errors beyond the expected count come, once everything sent so far has been
	// answered: Qt reads them on a thread of its own and hands them to this one.
	bool MoreThan(int expected)
	{
		xcb_connection_t* c = Connection();
		free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
		WaitFor([&] { return fCount.load() > expected; }, 1000000);
		return fCount.load() > expected;
	}

	static xcb_connection_t* Connection()
	{
		return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
	}

private:
	std::atomic<int> fCount{0};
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

	// A clock whose seconds this test gives, in a shown window; its X window's id.
	std::string ShowClock(const char* title)
	{
		fView = new MorphodromeView(kFace, "DeepPink", false, false,
			FaceClock{[this] { return fNow.load(); }, [](bigtime_t us) { snooze(us); }},
			MorphodromeView::kTickedByClocker);
		fClockWindow = NewWindow(BRect(200, 200, 424, 264), title);
		fClockWindow->AddChild(fView);
		fClockWindow->Show();
		QWidget* widget = nullptr;
		EXPECT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled(title)) != nullptr; },
			kShowLimit));
		return widget != nullptr ? std::to_string(widget->winId()) : std::string();
	}

	// Lets the Clocker make one more frame, and holds it there. It must be waiting for the
	// semaphore first, or this thread would take it back at once. A taker queued behind it
	// gets the semaphore back as soon as that one frame is done: this thread, slowed down
	// between its release and an acquire of its own, could let the Clocker make a second.
	void NextFrame()
	{
		sem_id sem = fView->ClockSem();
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

	// The window shows the frame the held Clocker made last, with the dragger over it.
	bool ShowsHeldFrame(const std::string& window)
	{
		const ClockFace& face = fView->Face();
		Picture expected = fReference.Render(face.CurrentText(), face.NextText(),
			face.MorphProgress());
		return WaitFor([&] {
			Picture shot;
			return capture_window(window, &shot) && same_face(shot, expected)
				&& shows_dragger(shot);
		}, kShowLimit);
	}

	BApplication* fApp = nullptr;
	std::vector<BWindow*> fWindows;
	BWindow* fClockWindow = nullptr;
	MorphodromeView* fView = nullptr;
	std::atomic<time_t> fNow{utc(2024, 3, 5, 9, 59, 58)};
	FaceReference fReference{"DeepPink"};
};

}  // namespace

// Five digits flow at once, every frame of the second on time, and then the next second.
TEST_F(FramesE2ETest, NineFiftyNineFlowsIntoTenFrameByFrame)
{
	std::string window = ShowClock("Top of the hour");
	ASSERT_FALSE(window.empty());
	ASSERT_EQ(acquire_sem(fView->ClockSem()), B_OK);
	fNow = utc(2024, 3, 5, 9, 59, 59);

	std::vector<float> seen;
	for (size_t i = 0; i < tick_progresses().size(); i++) {
		NextFrame();
		const ClockFace& face = fView->Face();
		ASSERT_STREQ(face.CurrentText(), "09:59:59");
		ASSERT_STREQ(face.NextText(), "10:00:00");
		seen.push_back(face.MorphProgress());
		EXPECT_TRUE(ShowsHeldFrame(window)) << "at progress " << face.MorphProgress();
	}
	// From the whole of 09:59:59 to the whole of 10:00:00, the last after the pause.
	EXPECT_EQ(seen, tick_progresses());

	fNow = utc(2024, 3, 5, 10, 0, 0);
	NextFrame();
	EXPECT_STREQ(fView->Face().CurrentText(), "10:00:00");
	EXPECT_STREQ(fView->Face().NextText(), "10:00:01");
	EXPECT_EQ(fView->Face().MorphProgress(), 0.0f);
	EXPECT_TRUE(ShowsHeldFrame(window));
	release_sem(fView->ClockSem());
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
