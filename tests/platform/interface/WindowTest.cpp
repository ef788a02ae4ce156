/*
 * Checks that a BWindow, its views and the Qt widget that displays it stay in step through
 * showing, moving, resizing, drawing, input and quitting. The test's thread sends Qt events and
 * calls the window, while the window's own thread runs the drawing, mouse and message hooks, which
 * leave their results in a Recorder, in atomics or behind a mutex. Window state changes at once
 * but the widget follows later, so widget checks poll with WaitFor. Quitting deletes the window
 * and its views, so what happened afterwards is read from messengers and static flags. The table
 * of screen placements needs no window.
 */
#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <Messenger.h>
#include <SystemPalette.h>
#include <View.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"
#include "GuiHandOff.h"
#include "WindowPlacementPrivate.h"
#include "WindowPrivate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// Passes quit questions and unhandled messages to a Recorder that it does not own. The tests keep
// the Recorder on their stack, so it has to outlive the window, and it can still be read once the
// window has deleted itself.
class TestWindow : public BWindow {
public:
	TestWindow(BRect frame, const char* title, Recorder* recorder, uint32 flags = 0)
		: BWindow(frame, title, B_TITLED_WINDOW, flags), fRecorder(recorder) {}
	~TestWindow() override { gone = true; }

	bool QuitRequested() override
	{
		// The hook is given no message, so one is made here to let quit questions be counted by
		// code like other messages. The record also shows which thread asked, which tells a close
		// box from a question by the application.
		BMessage asked(B_QUIT_REQUESTED);
		fRecorder->Add(&asked);
		return allowQuit;
	}
	void MessageReceived(BMessage* message) override { fRecorder->Add(message); }

	// Atomic because the test's thread sets it while another thread may be reading it in
	// QuitRequested.
	std::atomic<bool> allowQuit{true};
	// Static so that it can be read after the object is deleted. Test windows share it, so one
	// destroyed window is enough to set it.
	static inline std::atomic<bool> gone{false};

private:
	Recorder* fRecorder;
};

// Notes on which thread, and in what state, its hooks ran, so that the test can look at this from
// outside the window's thread.
class TestView : public BView {
public:
	TestView(BRect frame, const char* name, uint32 flags = B_WILL_DRAW)
		: BView(frame, name, B_FOLLOW_NONE, flags) {}
	~TestView() override { destroyed = true; }

	void Draw(BRect) override
	{
		draws++;
		drawThread = find_thread(NULL);
		// Sampled inside the hook, since the state of the lock during a Draw cannot be told
		// afterwards.
		lockedInDraw = Window() != NULL && Window()->IsLocked();
		if (bitmap != nullptr)
			DrawBitmap(bitmap, B_ORIGIN);
	}
	void MouseDown(BPoint where) override
	{
		// Held until the hook returns. The count rises while it is held, so a reader that sees the
		// new count and then takes the lock finds the position, thread and buttons of that same
		// press.
		std::lock_guard<std::mutex> guard(lock);
		downAt = where;
		downThread = find_thread(NULL);
		// With false, the mouse state is the current one and not taken from queued messages, so it
		// can be compared with the position passed to the hook.
		GetMouse(&mouseAt, &mouseButtons, false);
		downs++;
	}

	std::atomic<int> draws{0};
	std::atomic<thread_id> drawThread{-1};
	std::atomic<bool> lockedInDraw{false};
	// Not owned. Null draws nothing; otherwise the bitmap has to stay alive for as long as a Draw
	// can come.
	BBitmap* bitmap = nullptr;
	std::mutex lock;
	BPoint downAt, mouseAt;
	uint32 mouseButtons = 0;
	thread_id downThread = -1;
	std::atomic<int> downs{0};
	static inline std::atomic<bool> destroyed{false};
};

// Clears the flags that record destruction before each test: they are static and would otherwise
// still be true from an earlier test in the same process.
class WindowTest : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		TestWindow::gone = false;
		TestView::destroyed = false;
	}

	// Posts a marker and waits for the window to handle it, so that everything posted
	// before has been dispatched.
	bool Settle(BWindow* window, Recorder* recorder)
	{
		// The count is taken before sending, so earlier markers do not satisfy the wait: with two
		// already recorded, it waits for exactly three. The window has to pass 'sync' on to this
		// recorder, and the caller must not hold the window's lock, or the marker could not be
		// dispatched.
		size_t before = recorder->CountOf('sync');
		BMessenger(window).SendMessage('sync');
		return WaitFor([&] { return recorder->CountOf('sync') == before + 1; });
	}

	// Quits a window that may still be there.
	void Close(BWindow* window)
	{
		// Quit needs the lock held and deletes the window, so there is no Unlock after it and the
		// pointer is dead from here on.
		if (window->Lock())
			window->Quit();
	}
};

TEST_F(WindowTest, FrameIsTheContentAreaWithInclusiveEdges)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(50, 50, 274, 114), "Frame", &recorder, B_NOT_RESIZABLE);
	// Right and bottom belong to the frame, so a difference of 224 means 225 pixels and 64 means
	// 65. Bounds keeps the differences, while the widget's geometry further down has the pixel
	// counts.
	EXPECT_EQ(window->Frame(), BRect(50, 50, 274, 114));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 224, 64));
	EXPECT_TRUE(window->IsHidden());
	window->Show();
	EXPECT_FALSE(window->IsHidden());
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		widget = WidgetTitled("Frame");
		return widget != nullptr && widget->isVisible();
	}));
	EXPECT_EQ(widget->geometry(), QRect(50, 50, 225, 65));

	struct Move {
		BPoint to;
		BRect frame;
	};
	for (Move move : {Move{BPoint(100, 120), BRect(100, 120, 324, 184)},
			 Move{BPoint(300, 5), BRect(300, 5, 524, 69)}}) {
		// Each move keeps the size: from (100, 120) the right edge is 100 + 224 = 324 and the
		// bottom 120 + 64 = 184.
		ASSERT_TRUE(window->Lock());
		window->MoveTo(move.to);
		// Known at once, before the display has done it.
		EXPECT_EQ(window->Frame(), move.frame);
		window->Unlock();
		// The widget is moved after the call returns, so its position is polled, and with the lock
		// released so that the window's thread is free to run.
		ASSERT_TRUE(WaitFor([&] { return widget->geometry().topLeft() == QPoint(move.to.x, move.to.y); }, 1000000))
			<< widget->geometry().x() << "," << widget->geometry().y();
		EXPECT_EQ(widget->geometry().size(), QSize(225, 65));
		// Read again once the widget has arrived: the report of that move coming back must not
		// have changed the frame.
		EXPECT_EQ(window->Frame(), move.frame);
	}

	// Off the screen: the window keeps what it was told (the platform may clamp it).
	ASSERT_TRUE(window->Lock());
	window->MoveTo(-3000, 5);
	// The frame is exact, -3000 + 224 = -2776, whereas the widget below is just required to be far
	// to the left.
	EXPECT_EQ(window->Frame(), BRect(-3000, 5, -2776, 69));
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return widget->geometry().x() < -2000; }));

	// The window follows a move the user makes.
	widget->setGeometry(10, 20, 225, 65);
	ASSERT_TRUE(WaitFor([&] { return window->Frame().LeftTop() == BPoint(10, 20); }));
	// Back from pixels to inclusive edges: 10 + 225 - 1 = 234 and 20 + 65 - 1 = 84.
	EXPECT_EQ(window->Frame(), BRect(10, 20, 234, 84));
	Close(window);
}

TEST_F(WindowTest, SizeLimitsBindTheUsersResizeAndOurs)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(40, 40, 339, 239), "Limits", &recorder);
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Limits")) != nullptr && widget->isVisible(); }));

	ASSERT_TRUE(window->Lock());
	// The order is minimum and maximum width, then minimum and maximum height, in the same units
	// as Bounds.
	window->SetSizeLimits(199, 399, 99, 299);
	float limits[4];
	window->GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
	EXPECT_EQ(std::vector<float>(limits, limits + 4), (std::vector<float>{199, 399, 99, 299}));
	// Each axis is clamped by itself: width 100 is raised to 199 and height 500 is lowered to 299.
	// The widget's size and limits are one more each, so 200 by 300 within 200 by 100 and 400 by
	// 300.
	window->ResizeTo(100, 500);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 299));
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return widget->size() == QSize(200, 300); }));
	EXPECT_EQ(widget->minimumSize(), QSize(200, 100));
	EXPECT_EQ(widget->maximumSize(), QSize(400, 300));

	// New limits that the window is outside of bring it into them.
	ASSERT_TRUE(window->Lock());
	// The window is at 199 by 299, too narrow and too high for these limits, so it becomes 249 by
	// 250 without a call to ResizeTo.
	window->SetSizeLimits(249, 1000, 149, 250);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 249, 250));
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return widget->size() == QSize(250, 251); }));
	Close(window);
}

TEST_F(WindowTest, ADesktopWindowCoversTheWorkAreaBelowTheOthers)
{
	auto* window = new BWindow(BRect(5, 5, 20, 20), "Desktop", B_DESKTOP_WINDOW, 0);
	QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	// The frame passed to the constructor is replaced by the work area. QRect's right() and
	// bottom() are already inclusive, x + width - 1, so they go into a BRect unchanged.
	EXPECT_EQ(window->Frame(), BRect(area.x(), area.y(), area.right(), area.bottom()));
	EXPECT_EQ(window->Workspaces(), (uint32)B_ALL_WORKSPACES);
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Desktop")) != nullptr && widget->isVisible(); }));
	EXPECT_EQ(widget->geometry(), area);
	EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
	EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnBottomHint);
	EXPECT_TRUE(widget->testAttribute(Qt::WA_X11NetWmWindowTypeDesktop));
	// The user does not resize it.
	EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
	Close(window);
}

// Two screens side by side, the second lower and with its top less high than the first's,
// and one apart, below: work areas as the window manager would give them.
TEST(FrameOnScreensTest, TheLeastMoveOntoTheScreenThatNeedsIt)
{
	// The edges are inclusive, so the second area starts at 1280, directly after the first one's
	// 1279, and the strip above its top at 100 belongs to no screen.
	const std::vector<BRect> areas = {BRect(0, 0, 1279, 799), BRect(1280, 100, 2303, 867),
		BRect(0, 2000, 639, 2479)};
	struct Case {
		BRect frame;
		BRect placed;
	};
	// The test frames are 225 by 65, except the last. The frame at (1150, 20) would have to go 130
	// right and 80 down for the second screen but just 1374 - 1279 = 95 left for the first, so it
	// lands at 1055. The one at (1300, 20) needs 245 left for the first but 80 down for the
	// second, so it goes down.
	const Case cases[] = {
		// Wholly on a screen: where it is, on either, edges included.
		{BRect(50, 50, 274, 114), BRect(50, 50, 274, 114)},
		{BRect(1055, 735, 1279, 799), BRect(1055, 735, 1279, 799)},
		{BRect(2079, 803, 2303, 867), BRect(2079, 803, 2303, 867)},
		// Off every screen, below the first and right of it: into its corner.
		{BRect(2000, 1500, 2224, 1564), BRect(2000, 803, 2224, 867)},
		{BRect(3000, 1000, 3224, 1064), BRect(2079, 803, 2303, 867)},
		{BRect(-500, -300, -276, -236), BRect(0, 0, 224, 64)},
		// Half off: in along one axis only.
		{BRect(2200, 300, 2424, 364), BRect(2079, 300, 2303, 364)},
		{BRect(100, -30, 324, 34), BRect(100, 0, 324, 64)},
		{BRect(100, 780, 324, 844), BRect(100, 735, 324, 799)},
		// Over the gap above the second screen: the nearer of the two.
		{BRect(1300, 20, 1524, 84), BRect(1300, 100, 1524, 164)},
		{BRect(1150, 20, 1374, 84), BRect(1055, 20, 1279, 84)},
		// Nearest to the one apart.
		{BRect(100, 1900, 324, 1964), BRect(100, 2000, 324, 2064)},
		// Larger than every screen: its left-top on the nearest's.
		{BRect(-10, 5, 2990, 20), BRect(0, 5, 3000, 20)},
	};
	for (const Case& c : cases) {
		char trace[64];
		snprintf(trace, sizeof(trace), "%g,%g", c.frame.left, c.frame.top);
		SCOPED_TRACE(trace);
		EXPECT_EQ(BPrivate::FrameOnScreens(c.frame, areas), c.placed);
	}
	// With no screens there is nothing to move onto, and the frame comes back unchanged.
	EXPECT_EQ(BPrivate::FrameOnScreens(BRect(5000, 5000, 5224, 5064), {}),
		BRect(5000, 5000, 5224, 5064));
}

// The screens the toolkit has: here two of Qt's offscreen platform, side by side.
class TwoScreensWindowTest : public ::testing::Test {
protected:
	// Makes its own application, because the platform plugin reads its screens when the
	// application starts: the file and the variable have to be in place before that.
	void SetUp() override
	{
		fConfig = testing::TempDir() + "two-screens.json";
		// The stream is a temporary, so it is flushed and closed at the end of this statement,
		// before the application opens the file.
		std::ofstream(fConfig) << R"({"screens": [)"
			R"({"name": "left", "x": 0, "y": 0, "width": 1280, "height": 800},)"
			R"({"name": "right", "x": 1280, "y": 100, "width": 1024, "height": 768}]})";
		// The last argument replaces a platform already set in the environment.
		setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + fConfig).c_str(), 1);
		fApp = new BApplication(kTestSignature);
	}

	void TearDown() override
	{
		// The application goes first, while its platform settings and the file they name still
		// exist.
		delete fApp;
		unsetenv("QT_QPA_PLATFORM");
		remove(fConfig.c_str());
	}

	BApplication* fApp = nullptr;
	std::string fConfig;
};

TEST_F(TwoScreensWindowTest, MoveOnScreenBringsTheWindowOntoTheNearestScreen)
{
	// Pixel sizes become inclusive edges: 1280 + 1024 - 1 = 2303 and 100 + 768 - 1 = 867. These
	// screens reserve no space, so the work areas are the full screens.
	EXPECT_EQ(BPrivate::ScreenWorkAreas(),
		(std::vector<BRect>{BRect(0, 0, 1279, 799), BRect(1280, 100, 2303, 867)}));
	Recorder recorder;
	auto* window = new TestWindow(BRect(50, 50, 274, 114), "Placed", &recorder, B_NOT_RESIZABLE);
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled("Placed")) != nullptr; }));
	struct Case {
		BPoint at;
		BPoint placed;
	};
	// A corner at (2500, 300) goes left to 2303 - 224 = 2079 and keeps its height. One at (2000,
	// 1500) fits across and just goes up, to 867 - 64 = 803.
	const Case cases[] = {
		{BPoint(300, 200), BPoint(300, 200)},
		{BPoint(2000, 1500), BPoint(2000, 803)},
		{BPoint(2500, 300), BPoint(2079, 300)},
		{BPoint(1300, 20), BPoint(1300, 100)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
		ASSERT_TRUE(window->Lock());
		window->MoveTo(c.at);
		// Both calls happen under one lock, so the frame read next is the corrected one and no
		// other thread can move the window in between.
		window->MoveOnScreen();
		EXPECT_EQ(window->Frame().LeftTop(), c.placed);
		window->Unlock();
		QPoint shown(c.placed.x, c.placed.y);
		EXPECT_TRUE(WaitFor([&] { return widget->geometry().topLeft() == shown; }))
			<< widget->geometry().x() << "," << widget->geometry().y();
	}
	if (window->Lock())
		window->Quit();
}

TEST_F(WindowTest, CloseBoxAsksTheWindowOnItsThread)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(10, 10, 109, 59), "Closing", &recorder);
	auto* view = new TestView(BRect(0, 0, 49, 49), "child");
	window->AddChild(view);
	window->Show();
	// Taken while the window exists: once it has quit, the pointer cannot be used to ask whether
	// it is still there.
	BMessenger messenger(window);
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Closing")) != nullptr && widget->isVisible(); }));

	// Refused: the window stays, with its widget.
	window->allowQuit = false;
	widget->close();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf(B_QUIT_REQUESTED) == 1; }));
	EXPECT_EQ(recorder.Records()[0].thread, window->Thread());
	// A handled marker shows that the window's loop still runs after the refusal, and the checks
	// below then look at a settled state.
	ASSERT_TRUE(Settle(window, &recorder));
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_FALSE(TestWindow::gone);
	EXPECT_EQ(WidgetTitled("Closing"), widget);

	// Accepted: the window, its view and its widget go.
	window->allowQuit = true;
	// From here the window may be deleted at any moment, so the checks go through the messenger,
	// the static flags and the application.
	widget->close();
	// The window's destructor runs first, then the views go, then the looper.
	ASSERT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
	EXPECT_TRUE(TestWindow::gone);
	EXPECT_TRUE(TestView::destroyed);
	EXPECT_TRUE(WaitFor([&] { return WidgetTitled("Closing") == nullptr; }));
	EXPECT_EQ(fApp->CountWindows(), 0);
}

TEST_F(WindowTest, ApplicationQuitAsksEveryWindow)
{
	Recorder first, second;
	auto* keeper = new TestWindow(BRect(0, 0, 99, 99), "Keeper", &first);
	auto* leaver = new TestWindow(BRect(0, 0, 99, 99), "Leaver", &second);
	keeper->Show();
	leaver->Show();
	ASSERT_EQ(fApp->CountWindows(), 2);
	BMessenger keeperMessenger(keeper), leaverMessenger(leaver);

	keeper->allowQuit = false;
	// Asked in order: the first refuses, so the application stays and nothing quits.
	EXPECT_FALSE(fApp->QuitRequested());
	// One refusal ends the round of questions, so the second window is not asked at all.
	EXPECT_EQ(first.CountOf(B_QUIT_REQUESTED), 1u);
	EXPECT_EQ(second.CountOf(B_QUIT_REQUESTED), 0u);
	EXPECT_TRUE(keeperMessenger.IsValid());
	EXPECT_TRUE(leaverMessenger.IsValid());

	keeper->allowQuit = true;
	// The checks after this do not wait: when the answer is true, both windows have already gone.
	EXPECT_TRUE(fApp->QuitRequested());
	EXPECT_FALSE(keeperMessenger.IsValid());
	EXPECT_FALSE(leaverMessenger.IsValid());
	EXPECT_EQ(fApp->CountWindows(), 0);
}

TEST_F(WindowTest, ApplicationQuitMessageEndsRunAfterTheWindowsQuit)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(0, 0, 99, 99), "Running", &recorder);
	window->AddChild(new TestView(BRect(0, 0, 9, 9), "child"));
	window->Show();
	// Run blocks this thread until the application ends, so the quit message comes from another
	// one. The flags are checked without waiting, which means the window and its view must be gone
	// by the time Run returns.
	std::thread([] { be_app->PostMessage(B_QUIT_REQUESTED); }).detach();
	fApp->Run();
	EXPECT_TRUE(TestWindow::gone);
	EXPECT_TRUE(TestView::destroyed);
}

TEST_F(WindowTest, CommandShortcutDeliversItsMessageToTheWindow)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(0, 0, 99, 99), "Keys", &recorder);
	window->AddShortcut('A', B_COMMAND_KEY, new BMessage(B_ABOUT_REQUESTED));
	window->AddShortcut('e', B_COMMAND_KEY | B_SHIFT_KEY, new BMessage('shfe'));
	// Added as 'A' with the Command key and found as 'a' with no modifiers: letter case does not
	// matter and Command is implied.
	EXPECT_TRUE(window->HasShortcut('a', 0));
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Keys")) != nullptr; }));

	struct Press {
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		const char* text;
		uint32 expected;
	};
	// Qt's Control stands for Command here, and the other modifiers have to match exactly.
	// Control+A fires, but adding Shift, dropping Control or using Alt instead does not; 'shfe'
	// likewise needs its Shift. An expected value of 0 means that no message may arrive.
	const Press presses[] = {
		{Qt::Key_A, Qt::ControlModifier, "\x01", B_ABOUT_REQUESTED},
		{Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "\x01", 0},
		{Qt::Key_A, Qt::NoModifier, "a", 0},
		{Qt::Key_A, Qt::AltModifier, "a", 0},
		{Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "\x05", 'shfe'},
		{Qt::Key_E, Qt::ControlModifier, "\x05", 0},
	};
	for (const Press& press : presses) {
		SCOPED_TRACE(press.key);
		size_t before = recorder.Count();
		QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, QString::fromLatin1(press.text));
		// Sent synchronously: the widget has dealt with the key press when this returns.
		QApplication::sendEvent(widget, &event);
		// The key press posts the shortcut's message behind the first marker.
		ASSERT_TRUE(Settle(window, &recorder));
		// The second marker is posted after the first was handled, and so behind the shortcut's
		// message. One marker alone could be handled before that message, and the check would find
		// nothing.
		ASSERT_TRUE(Settle(window, &recorder));
		std::vector<Record> records = recorder.Records();
		// Drops the records of earlier presses, so that each case sees just its own.
		records.erase(records.begin(), records.begin() + before);
		// What arrived besides the marker.
		std::vector<uint32> arrived;
		for (const Record& record : records) {
			if (record.what != 'sync')
				arrived.push_back(record.what);
		}
		if (press.expected != 0) {
			ASSERT_EQ(arrived, std::vector<uint32>{press.expected});
			EXPECT_EQ(records[0].thread, window->Thread());
		} else {
			EXPECT_TRUE(arrived.empty());
		}
	}
	Close(window);
}

TEST_F(WindowTest, CommandWClosesTheWindowAndCommandQAsksTheApplication)
{
	Recorder closable, fixed;
	auto* window = new TestWindow(BRect(0, 0, 99, 99), "Closable", &closable);
	auto* other = new TestWindow(BRect(0, 0, 99, 99), "Fixed", &fixed, B_NOT_CLOSABLE);
	window->Show();
	other->Show();
	// Neither window has added a shortcut: Command+Q is there from the start, and Command+W
	// depends on whether the window can be closed.
	EXPECT_TRUE(window->HasShortcut('q', 0));
	EXPECT_TRUE(window->HasShortcut('w', 0));
	EXPECT_FALSE(other->HasShortcut('w', 0));
	// Nor does a window without a close box: the desktop, one with a border only.
	for (window_type type : {B_DESKTOP_WINDOW, B_BORDERED_WINDOW}) {
		auto* bare = new BWindow(BRect(0, 0, 99, 99), "Bare", type, 0);
		EXPECT_TRUE(bare->HasShortcut('q', 0));
		EXPECT_FALSE(bare->HasShortcut('w', 0));
		bare->Quit();
	}
	QWidget* widget = nullptr;
	QWidget* otherWidget = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		return (widget = WidgetTitled("Closable")) != nullptr
			&& (otherWidget = WidgetTitled("Fixed")) != nullptr;
	}));
	BMessenger messenger(window), otherMessenger(other);
	// Read now, because the window is gone when its record is compared with this.
	thread_id windowThread = window->Thread();
	auto press = [](QWidget* target, Qt::Key key, const char* text) {
		QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString::fromLatin1(text));
		QApplication::sendEvent(target, &event);
	};

	// A window that cannot be closed keeps Command+W for itself.
	press(otherWidget, Qt::Key_W, "\x17");
	ASSERT_TRUE(Settle(other, &fixed));
	EXPECT_EQ(fixed.CountOf(B_QUIT_REQUESTED), 0u);

	// Command+W: the window is asked on its own thread, as by its close box.
	press(widget, Qt::Key_W, "\x17");
	ASSERT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
	ASSERT_EQ(closable.CountOf(B_QUIT_REQUESTED), 1u);
	EXPECT_EQ(closable.Records().back().thread, windowThread);
	EXPECT_TRUE(otherMessenger.IsValid());

	// Command+Q: the application is asked, which asks each window on its own thread.
	press(otherWidget, Qt::Key_Q, "\x11");
	ASSERT_TRUE(WaitFor([&] { return !otherMessenger.IsValid(); }));
	ASSERT_EQ(fixed.CountOf(B_QUIT_REQUESTED), 1u);
	// The question comes on this test's thread, which is the one running the application, and not
	// on the window's thread as with Command+W.
	EXPECT_EQ(fixed.Records().back().thread, find_thread(NULL));
}

TEST_F(WindowTest, DrawBitmapShowsTheColourMapEntriesWithoutRedrawing)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(20, 20, 59, 39), "Pixels", &recorder);
	auto* view = new TestView(BRect(10, 5, 29, 14), "canvas");
	BBitmap bitmap(BRect(0, 0, 19, 9), B_CMAP8);
	uint8* bits = (uint8*)bitmap.Bits();
	// Indices run from 0 to 199, so no two pixels share one and a shifted or swapped copy shows
	// up. Rows are addressed through BytesPerRow because they may be padded.
	for (int32 y = 0; y < 10; y++) {
		for (int32 x = 0; x < 20; x++)
			bits[y * bitmap.BytesPerRow() + x] = (uint8)(y * 20 + x);
	}
	// Set before the window is shown, since its thread may draw as soon as that happens.
	view->bitmap = &bitmap;
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(WaitFor([&] { return view->draws.load() >= 1; }));
	EXPECT_EQ(view->drawThread, window->Thread());
	EXPECT_TRUE(view->lockedInDraw);

	// The window's thread can draw before the GUI thread has shown its widget.
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Pixels")) != nullptr; }));
	// Coordinates are the window's, so the view's pixel (x, y) is at (10 + x, 5 + y): (5, 3) is
	// read at (15, 8) and has index 3 * 20 + 5 = 65. The mask drops the alpha byte.
	auto pixel = [&](int x, int y) { return widget->grab().toImage().pixel(x, y) & 0xffffff; };
	auto entry = [](uint8 index) {
		const rgb_color& c = kSystemPalette[index];
		return (uint32)(c.red << 16 | c.green << 8 | c.blue);
	};
	ASSERT_TRUE(WaitFor([&] { return pixel(10, 5) == entry(0); }));
	for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {19, 9}, {7, 8}})
		EXPECT_EQ(pixel(10 + x, 5 + y), entry((uint8)(y * 20 + x))) << x << "," << y;
	// Around the view: the top view's colour, white.
	EXPECT_EQ(pixel(9, 5), 0xffffffu);
	// One pixel past the view's inclusive right and bottom edges, 29 and 14.
	EXPECT_EQ(pixel(30, 15), 0xffffffu);

	// Another thread that holds the lock draws; the screen follows without a new Draw.
	for (int32 i = 0; i < bitmap.BitsLength(); i++)
		bits[i] = 42;
	std::thread([&] {
		ASSERT_TRUE(window->Lock());
		view->DrawBitmap(&bitmap, B_ORIGIN);
		window->Unlock();
	}).join();
	ASSERT_TRUE(WaitFor([&] { return pixel(15, 10) == entry(42); }));
	// A repaint that asked for a Draw would have been posted by now; the marker follows it.
	ASSERT_TRUE(Settle(window, &recorder));
	EXPECT_EQ(view->draws, 1);

	// Invalidate asks for exactly one more.
	ASSERT_TRUE(window->Lock());
	// Both calls are made under one lock, so the window's thread cannot draw between them, and the
	// small rectangle is merged into the redraw already asked for.
	view->Invalidate();
	view->Invalidate(BRect(0, 0, 3, 3));
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return view->draws == 2; }));
	// The wait above would also pass if a third Draw were on its way; the marker gives that one
	// time to show itself.
	ASSERT_TRUE(Settle(window, &recorder));
	EXPECT_EQ(view->draws, 2);

	ASSERT_TRUE(window->Lock());
	// Cleared under the lock so that no later Draw reaches for the bitmap, which belongs to this
	// test.
	view->bitmap = nullptr;
	window->Quit();
}

TEST_F(WindowTest, MousePressReachesTheViewUnderThePointerInViewCoordinates)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(50, 60, 149, 139), "Mouse", &recorder);
	auto* outer = new TestView(BRect(10, 20, 79, 69), "outer");
	auto* inner = new TestView(BRect(5, 5, 24, 24), "inner");
	outer->AddChild(inner);
	window->AddChild(outer);
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = WidgetTitled("Mouse")) != nullptr && widget->isVisible(); }));
	// Inner starts at (10 + 5, 20 + 5) = (15, 25) in the window, so (16, 26) is inside it. The
	// deepest view wins, and a point outside the added views gives null.
	EXPECT_EQ(window->FindView(BPoint(16, 26)), inner);
	EXPECT_EQ(window->FindView(BPoint(40, 50)), outer);
	EXPECT_EQ(window->FindView(BPoint(2, 2)), nullptr);
	EXPECT_EQ(window->FindView("inner"), inner);

	struct Click {
		QPoint at;
		TestView* view;
		BPoint expected;
	};
	// The expected points are relative to the view: (40, 50) less outer's (10, 20) is (30, 30),
	// and (17, 28) less inner's (15, 25) is (2, 3).
	for (Click click : {Click{QPoint(40, 50), outer, BPoint(30, 30)},
			 Click{QPoint(17, 28), inner, BPoint(2, 3)}}) {
		int before = click.view->downs;
		// A synthesised event's global position means nothing; the window's frame counts.
		QPointF global(-1000, -1000);
		QMouseEvent press(QEvent::MouseButtonPress, QPointF(click.at), global, Qt::LeftButton,
			Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(widget, &press);
		ASSERT_TRUE(WaitFor([&] { return click.view->downs == before + 1; }));
		std::lock_guard<std::mutex> guard(click.view->lock);
		EXPECT_EQ(click.view->downAt, click.expected);
		EXPECT_EQ(click.view->downThread, window->Thread());
		EXPECT_EQ(click.view->mouseAt, click.expected);
		EXPECT_EQ(click.view->mouseButtons, (uint32)B_PRIMARY_MOUSE_BUTTON);
		// Lets go of the button, so that the next click starts with none held.
		QMouseEvent release(QEvent::MouseButtonRelease, QPointF(click.at), global, Qt::LeftButton,
			Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(widget, &release);
	}
	ASSERT_TRUE(window->Lock());
	// Adds up the origins of the window, outer and inner: 50 + 10 + 5 + 1 = 66 and 60 + 20 + 5 + 2
	// = 87. The next check goes the opposite way with the same point.
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(50 + 10 + 5 + 1, 60 + 20 + 5 + 2));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(66, 87)), BPoint(1, 2));
	EXPECT_EQ(outer->ConvertToScreen(BRect(0, 0, 9, 9)), BRect(60, 80, 69, 89));
	window->Quit();
}

TEST_F(WindowTest, ViewsAreHandlersOfTheirWindowAndLeaveWithIt)
{
	Recorder recorder;
	auto* window = new TestWindow(BRect(0, 0, 99, 99), "Tree", &recorder);
	auto* view = new TestView(BRect(0, 0, 9, 9), "view");
	window->AddChild(view);
	EXPECT_EQ(view->Window(), window);
	EXPECT_EQ(view->Looper(), window);
	EXPECT_EQ(window->ChildAt(0), view);
	EXPECT_EQ(window->CountChildren(), 1);
	// Removing detaches the view without deleting it, so it can be added again below. When the
	// window quits, it deletes the views it still has.
	EXPECT_TRUE(window->RemoveChild(view));
	EXPECT_EQ(view->Window(), nullptr);
	EXPECT_EQ(view->Looper(), nullptr);
	EXPECT_EQ(window->CountChildren(), 0);
	window->AddChild(view);
	window->Quit();
	EXPECT_TRUE(TestWindow::gone);
	EXPECT_TRUE(TestView::destroyed);
}

// Posts arrive from other threads right up to the window's end. Its destructor waits for
// every poster to finish the send it was making: none of them may reach the window once
// destruction has begun.
class HammeredWindow : public BWindow {
public:
	HammeredWindow()
		: BWindow(BRect(0, 0, 49, 49), "Hammered", B_TITLED_WINDOW, 0) {}
	~HammeredWindow() override
	{
		// Raised before anything else, so that a message queued from now on counts as late. While
		// this body runs the object is still a HammeredWindow, so its MessageQueued override is
		// the one called.
		dying = true;
		std::unique_lock<std::mutex> guard(lock);
		// Returns the state of the condition: false if a poster is still sending when the time is
		// up. Posters stop when a send fails, so the window has to refuse messages before its
		// destructor gets here.
		finishedInTime = changed.wait_for(guard, std::chrono::microseconds(kWaitLimit),
			[] { return stopped == kPosters; });
		// The next round's window must not start while this one still reads the counters.
		destroyed = true;
		BPrivate::WakeGui();
	}

	static void Stopped()
	{
		{
			// The count is atomic, but it is raised under the lock so that it cannot change
			// between the destructor's check and its sleep, where the notification would be lost.
			std::lock_guard<std::mutex> guard(lock);
			stopped++;
		}
		changed.notify_all();
		// The test waits for the same count through WaitFor, which the condition variable does not
		// wake.
		BPrivate::WakeGui();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ping')
			received++;
		else
			BWindow::MessageReceived(message);
	}

	static constexpr int kPosters = 3;
	// The state is static because posters and the test use it after the window is gone; the test
	// resets it before each round.
	static inline std::atomic<bool> dying{false};
	static inline std::mutex lock;
	static inline std::condition_variable changed;
	static inline std::atomic<int> stopped{0};
	static inline std::atomic<int> received{0};
	static inline std::atomic<int> lateQueued{0};
	static inline std::atomic<bool> finishedInTime{false};
	static inline std::atomic<bool> destroyed{false};

protected:
	void MessageQueued() override
	{
		// Counts messages that enter the queue after destruction has begun; the test expects none.
		BWindow::MessageQueued();
		if (dying)
			lateQueued++;
	}
};

TEST_F(WindowTest, PostsFromOtherThreadsNeverReachAWindowBeingDestroyed)
{
	// The fault looked for depends on timing, so many rounds are run, with even and odd ones
	// ending the window in different ways.
	for (int round = 0; round < 40; round++) {
		SCOPED_TRACE(round);
		HammeredWindow::dying = false;
		HammeredWindow::stopped = 0;
		HammeredWindow::received = 0;
		HammeredWindow::lateQueued = 0;
		HammeredWindow::finishedInTime = false;
		HammeredWindow::destroyed = false;
		auto* window = new HammeredWindow;
		window->Show();
		BMessenger messenger(window);
		std::vector<std::thread> posters;
		for (int i = 0; i < HammeredWindow::kPosters; i++) {
			// Each poster has its own copy of the messenger and never touches the window pointer.
			// It sends without a pause until a send fails.
			posters.emplace_back([messenger] {
				while (messenger.SendMessage('ping') == B_OK) {
				}
				HammeredWindow::Stopped();
			});
		}
		// Makes sure that the posters are really at work and messages are flowing before the
		// window is ended.
		EXPECT_TRUE(WaitFor([&] { return HammeredWindow::received.load() > 20; }));
		// Both ways to end a window: asked on its own thread, and told from this one.
		if (round % 2 == 0) {
			EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
		} else {
			EXPECT_TRUE(window->Lock());
			window->Quit();
		}
		EXPECT_TRUE(WaitFor([&] { return HammeredWindow::stopped.load() == HammeredWindow::kPosters; }));
		for (std::thread& poster : posters)
			poster.join();
		EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
		// Stops the test if this fails, because another round would reset the counters under a
		// destructor still using them.
		ASSERT_TRUE(WaitFor([] { return HammeredWindow::destroyed.load(); }));
		EXPECT_TRUE(HammeredWindow::finishedInTime);
		EXPECT_EQ(HammeredWindow::lateQueued.load(), 0);
		// A messenger that outlives its window reports a missing port.
		EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_PORT_ID);
	}
}

}
