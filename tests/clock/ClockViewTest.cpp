// The clock view's life: its Clocker thread, redraws the window asks for, and destruction at
// any moment, also while the Clocker waits for the window. Windows are real (Qt offscreen).
#include "MorphodromeView.h"

#include <Application.h>
#include <Bitmap.h>
#include <ColorMap.h>
#include <OS.h>
#include <Window.h>

#include "Waits.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const BRect kFace(0, 0, 224, 64);

// What the Clocker left, read while it is held between two frames.
struct Settled {
	time_t second;
	float progress;
	std::string current;
	std::string next;
};

Settled
settled(MorphodromeView* view)
{
	EXPECT_EQ(acquire_sem(view->ClockSem()), B_OK);
	const ClockFace& face = view->Face();
	Settled s{face.LastSecond(), face.MorphProgress(), face.CurrentText(), face.NextText()};
	release_sem(view->ClockSem());
	return s;
}


// Stand-ins for the application's options window, which record what the view hands over.
struct OptionsCall {
	MorphodromeView* view;
	BWindow* last;
};
std::vector<OptionsCall> sShown;
std::vector<OptionsCall> sClosed;
BWindow* sShowReturns = NULL;

BWindow*
record_show(MorphodromeView* view, BWindow* last, BPoint)
{
	sShown.push_back(OptionsCall{view, last});
	return sShowReturns;
}

void
record_close(MorphodromeView* view, BWindow* last)
{
	sClosed.push_back(OptionsCall{view, last});
}

}

TEST(ClockViewTest, MadeWithTheClockerRunning)
{
	MorphodromeView view(kFace, "DeepPink", true, false);
	EXPECT_STREQ(view.Name(), "Morphodrome");
	EXPECT_EQ(view.ResizingMode(), (uint32)B_FOLLOW_NONE);
	EXPECT_EQ(view.Flags(), (uint32)B_WILL_DRAW);
	ASSERT_NE(view.Face().BackBuffer(), nullptr);
	EXPECT_EQ(view.Face().BackBuffer()->Width(), 225);
	EXPECT_EQ(view.Face().BackBuffer()->Height(), 65);

	thread_info thread;
	ASSERT_EQ(get_thread_info(view.ClockThread(), &thread), B_OK);
	EXPECT_STREQ(thread.name, "Clocker");
	EXPECT_EQ(thread.priority, B_NORMAL_PRIORITY);
	sem_info sem;
	ASSERT_EQ(get_sem_info(view.ClockSem(), &sem), B_OK);
	EXPECT_STREQ(sem.name, "clock sem");

	// The dragger: the 8 x 8 corner at the bottom right.
	ASSERT_EQ(view.CountChildren(), 1);
	EXPECT_EQ(view.ChildAt(0)->Frame(), BRect(217, 57, 224, 64));
}

TEST(ClockViewTest, ClockerTicksOutsideAnyWindow)
{
	MorphodromeView view(kFace, "Black", true, false);
	ASSERT_TRUE(PollUntil([&] { return settled(&view).second != 0; }));
	Settled first = settled(&view);
	EXPECT_EQ(first.current.size(), 8u);
	EXPECT_EQ(first.next.size(), 8u);
	// Later frames follow: the progress or the second moves on.
	EXPECT_TRUE(PollUntil([&] {
		Settled now = settled(&view);
		return now.progress != first.progress || now.second != first.second;
	}));
}

TEST(ClockViewTest, DestroyedAtAnyMomentOfItsCycle)
{
	std::mt19937 random(42);
	std::uniform_int_distribution<int> jitter(0, 250000);
	for (int i = 0; i < 25; i++) {
		MorphodromeView* view = new MorphodromeView(kFace, "Red", i % 2 == 0, false);
		// Varies the point of the Clocker's cycle (drawing, its pause, the extra pause
		// after a full morph) at which the view goes; nothing is waited for.
		snooze(jitter(random));
		thread_id clocker = view->ClockThread();
		delete view;
		// The thread has ended by the time the destructor returns.
		thread_info info;
		EXPECT_NE(get_thread_info(clocker, &info), B_OK);
	}
}

TEST(ClockViewTest, ColourNameIsNeverSeenHalfWritten)
{
	MorphodromeView view(kFace, "Red", false, false);
	const char* names[] = {"LightGoldenrodYellow", "Red"};
	std::atomic<bool> done{false};
	std::thread writer([&] {
		for (int i = 0; i < 4000; i++)
			view.SetNumberColor(names[i % 2]);
		done = true;
	});
	while (!done) {
		char name[128];
		view.GetColorName(name, sizeof(name));
		ASSERT_TRUE(strcmp(name, names[0]) == 0 || strcmp(name, names[1]) == 0) << name;
	}
	writer.join();
}

// A real window around the view, on Qt's offscreen platform; this thread runs Qt's events.
class ClockWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		fApp = new BApplication("application/x-vnd.morphodrome-clock-test");
		fWindow = new BWindow(BRect(50, 50, 274, 114), "Clock", B_TITLED_WINDOW, 0);
		fView = new MorphodromeView(kFace, "DeepPink", false, false);
		fWindow->AddChild(fView);
		fWindow->Show();
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		delete fApp;
	}

	BApplication* fApp = nullptr;
	BWindow* fWindow = nullptr;
	MorphodromeView* fView = nullptr;
};

TEST_F(ClockWindowTest, RedrawTheWindowAsksForRunsNoTick)
{
	ASSERT_TRUE(WaitFor([&] { return settled(fView).second != 0; }));
	// With the Clocker held between frames, the window redraws the view again and again.
	ASSERT_EQ(acquire_sem(fView->ClockSem()), B_OK);
	time_t second = fView->Face().LastSecond();
	float progress = fView->Face().MorphProgress();
	std::string current = fView->Face().CurrentText();
	for (int i = 0; i < 20; i++) {
		ASSERT_TRUE(fWindow->Lock());
		fView->Invalidate();
		fWindow->UpdateIfNeeded();
		fView->Draw(fView->Bounds());
		fWindow->Unlock();
	}
	EXPECT_EQ(fView->Face().LastSecond(), second);
	EXPECT_EQ(fView->Face().MorphProgress(), progress);
	EXPECT_EQ(fView->Face().CurrentText(), current);
	release_sem(fView->ClockSem());
}

// Presses that do not show the date go to what the application installed, with the window
// shown last; the view's end closes that window. Without hooks a press does nothing.
TEST_F(ClockWindowTest, PressesGoToTheOptionsWindowHooksTheApplicationInstalled)
{
	MorphodromeView::SetOptionsWindowHooks({record_show, record_close});
	// Any window stands for the options window shown.
	sShowReturns = fWindow;
	auto press = [&](MorphodromeView* view) {
		ASSERT_TRUE(fWindow->Lock());
		view->MouseDown(BPoint(5, 5));
		fWindow->Unlock();
	};
	press(fView);
	press(fView);
	ASSERT_EQ(sShown.size(), 2u);
	EXPECT_EQ(sShown[0].view, fView);
	EXPECT_EQ(sShown[0].last, nullptr);
	EXPECT_EQ(sShown[1].last, fWindow) << "the window shown comes back with the next press";

	MorphodromeView* gone = fView;
	ASSERT_TRUE(fWindow->Lock());
	fWindow->RemoveChild(fView);
	delete fView;
	fView = nullptr;
	fWindow->Unlock();
	ASSERT_EQ(sClosed.size(), 1u);
	EXPECT_EQ(sClosed[0].view, gone);
	EXPECT_EQ(sClosed[0].last, fWindow);

	MorphodromeView::SetOptionsWindowHooks({NULL, NULL});
	MorphodromeView* other = new MorphodromeView(kFace, "Red", false, false);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->AddChild(other);
	fWindow->Unlock();
	press(other);
	EXPECT_EQ(sShown.size(), 2u);
	EXPECT_FALSE(other->OptionsWindowOpen());
}

TEST_F(ClockWindowTest, DestroyedWhileTheClockerWaitsForTheWindow)
{
	ASSERT_TRUE(WaitFor([&] { return settled(fView).second != 0; }));
	std::atomic<bool> clockerBlocked{false};
	std::atomic<bool> destroyed{false};
	thread_id clocker = fView->ClockThread();
	// As the window's own thread would: the window locked, the view taken out and deleted.
	std::thread destroyer([&] {
		if (!fWindow->Lock())
			return;
		clockerBlocked = PollUntil([&] {
			thread_info info;
			return get_thread_info(clocker, &info) == B_OK && info.state == B_THREAD_WAITING;
		});
		fWindow->RemoveChild(fView);
		delete fView;
		fWindow->Unlock();
		destroyed = true;
	});
	EXPECT_TRUE(WaitFor([&] { return destroyed.load(); })) << "destructor deadlocked";
	EXPECT_TRUE(clockerBlocked);
	destroyer.join();
	thread_info info;
	EXPECT_NE(get_thread_info(clocker, &info), B_OK);
}

TEST_F(ClockWindowTest, ViewsComeAndGoWhileTheClockRuns)
{
	std::mt19937 random(7);
	std::uniform_int_distribution<int> jitter(0, 200000);
	for (int i = 0; i < 12; i++) {
		MorphodromeView* view = new MorphodromeView(BRect(0, 0, 224, 64), "Orange", false,
			false);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->AddChild(view);
		fWindow->Unlock();
		// Varies the moment, as above.
		bigtime_t until = system_time() + jitter(random);
		WaitFor([&] { return system_time() >= until; });
		ASSERT_TRUE(fWindow->Lock());
		fWindow->RemoveChild(view);
		delete view;
		fWindow->Unlock();
	}
}

// Two clocks share a window; one is held between two frames. The other's frames still
// reach the window, each as the engine paints it: no clock waits for another.
TEST_F(ClockWindowTest, AClockHeldHoldsNoOtherClockOfItsWindowBack)
{
	BWindow* window = new BWindow(BRect(50, 200, 499, 264), "Two clocks", B_TITLED_WINDOW, 0);
	MorphodromeView* ticking = new MorphodromeView(kFace, "DeepPink", true, false);
	MorphodromeView* held = new MorphodromeView(kFace, "Orange", false, false);
	held->MoveTo(225, 0);
	window->AddChild(ticking);
	window->AddChild(held);
	window->Show();
	QWidget* widget = NULL;
	ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled("Two clocks")) != NULL; }));
	ASSERT_EQ(acquire_sem(held->ClockSem()), B_OK);
	// Two new seconds later the ticking clock shows frames the held one never handed in
	// beside; then it is held too, on the frame it made last.
	time_t second = settled(ticking).second;
	ASSERT_TRUE(WaitFor([&] { return settled(ticking).second >= second + 2; }));
	// Not on the tick after a pause, which moves the morph on without a frame.
	for (int i = 0; i < 20; i++) {
		ASSERT_EQ(acquire_sem(ticking->ClockSem()), B_OK);
		if (ticking->Face().MorphProgress() != 0.1f)
			break;
		release_sem(ticking->ClockSem());
		snooze(60000);
	}
	ASSERT_NE(ticking->Face().MorphProgress(), 0.1f);

	FaceClock still{[] { return time_t(0); }, [](bigtime_t) {}};
	ClockFace reference(kFace, "DeepPink", true, still);
	const ClockFace& face = ticking->Face();
	reference.PaintFace(face.CurrentText(), face.NextText(), face.MorphProgress());
	const BBitmap* expected = reference.BackBuffer();
	auto shows = [&] {
		QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
		if (shot.width() < 450 || shot.height() < 65)
			return false;
		for (int32 y = 0; y < 65; y++) {
			for (int32 x = 0; x < 225; x++) {
				// The dragger is drawn over the face's corner.
				if (x >= 217 && y >= 57)
					continue;
				rgb_color c = color_for_index(
					((const uint8*)expected->Bits())[y * expected->BytesPerRow() + x]);
				if (shot.pixel(x, y) != qRgb(c.red, c.green, c.blue))
					return false;
			}
		}
		return true;
	};
	EXPECT_TRUE(WaitFor(shows)) << "the window does not show the ticking clock's last frame";
	release_sem(ticking->ClockSem());
	release_sem(held->ClockSem());
	ASSERT_TRUE(window->Lock());
	window->Quit();
}
