/*
 * Checks how an application object handles its messages and how the display is chosen from
 * environment variables. The application tests post from a second thread while Run holds the main
 * one, then compare what a Recorder collected; each needs a final quit request that is granted, or
 * Run would not return. The display tests are tables of environments and expected answers, with
 * the variables set anew for each row. The last test runs a whole application in a forked child
 * and judges it by its exit status.
 */
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include "DisplayPrivate.h"
#include "GuiTestSupport.h"
#include "ScopedVariables.h"

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Notes the calls it gets in a Recorder, which the test owns and which must outlive the
// application. Arguments go to fArgv instead of the Recorder.
class RecordingApp : public BApplication {
public:
	RecordingApp(Recorder* recorder, bool allowQuit)
		: BApplication(kTestSignature), fRecorder(recorder), fAllowQuit(allowQuit) {}
	void MessageReceived(BMessage* message) override { fRecorder->Add(message); }
	void ReadyToRun() override
	{
		// ReadyToRun has no message of its own, so one is made up to give the call a place in the
		// recorded order.
		BMessage ready(B_READY_TO_RUN);
		fRecorder->Add(&ready);
	}
	void ArgvReceived(int32 argc, char** argv) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (int32 i = 0; i < argc; i++)
			fArgv.push_back(argv[i]);
	}
	bool QuitRequested() override
	{
		BMessage asked(B_QUIT_REQUESTED);
		fRecorder->Add(&asked);
		// Counted before the answer is given: with fAllowQuit false the first request sees 1 and
		// is refused, the second sees 2 and is granted.
		fQuitAsks++;
		// The second request is let through so that the test ends.
		return fAllowQuit || fQuitAsks > 1;
	}

	std::mutex fLock;
	std::vector<std::string> fArgv;
	std::atomic<int> fQuitAsks{0};

private:
	Recorder* fRecorder;
	bool fAllowQuit;
};

class ApplicationTest : public ::testing::Test {
protected:
	// The offscreen platform lets these tests run without a display; the 1 replaces a value that
	// is already set.
	void SetUp() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

TEST_F(ApplicationTest, MessagesFromOtherThreadsAreDispatchedOnTheMainThreadInsideRun)
{
	Recorder recorder;
	RecordingApp app(&recorder, true);
	EXPECT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	EXPECT_STREQ(app.Signature(), kTestSignature);
	thread_id mainThread = find_thread(NULL);

	// The thread starts before Run, so some messages may be posted before the loop is running.
	// They must still be handled after ReadyToRun, and on the main thread.
	std::thread poster([] {
		for (int32 i = 0; i < 20; i++) {
			BMessage message('post');
			message.AddInt32("index", i);
			be_app->PostMessage(&message);
		}
		BMessage argv(B_ARGV_RECEIVED);
		argv.AddString("argv", "first");
		argv.AddString("argv", "second arg");
		argv.AddInt32("argc", 2);
		be_app_messenger.SendMessage(&argv);
		// Posted last, so that everything before it has to be handled before the loop ends.
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	EXPECT_EQ(app.Run(), mainThread);
	poster.join();

	std::vector<Record> records = recorder.Records();
	// 20 posts, ReadyToRun and the quit request make 22 records.
	ASSERT_GE(records.size(), 22u);
	EXPECT_EQ(records.front().what, (uint32)B_READY_TO_RUN);
	int32 next = 0;
	for (const Record& record : records) {
		EXPECT_EQ(record.thread, mainThread);
		if (record.what == 'post') {
			// next moves on only with a 'post' record, so a lost, repeated or reordered message
			// makes an index differ; the check for 20 after the loop catches losses at the end.
			EXPECT_EQ(record.index, next++);
		}
	}
	EXPECT_EQ(next, 20);
	EXPECT_EQ(records.back().what, (uint32)B_QUIT_REQUESTED);
	EXPECT_EQ(app.fArgv, (std::vector<std::string>{"first", "second arg"}));
}

TEST_F(ApplicationTest, AnApplicationThatRefusesToQuitKeepsRunning)
{
	Recorder recorder;
	RecordingApp app(&recorder, false);
	std::thread poster([&] {
		be_app->PostMessage(B_QUIT_REQUESTED);
		BMessage message('aftr');
		be_app->PostMessage(&message);
		// Without this second request, which QuitRequested grants, Run would never return.
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	poster.join();
	// The refused request left the loop running: the next message came through.
	EXPECT_EQ(app.fQuitAsks, 2);
	EXPECT_EQ(recorder.CountOf('aftr'), 1u);
}

TEST_F(ApplicationTest, SignatureMustBeAnApplicationType)
{
	// Starts as B_OK, so the B_BAD_VALUE expected below can only have been written by the
	// constructor.
	status_t error = B_OK;
	BApplication app("text/plain", &error);
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(app.InitCheck(), B_BAD_VALUE);
}

TEST(DisplayTest, AvailabilityAndPlatformFollowTheEnvironment)
{
	struct Case {
		const char* platform;
		const char* display;
		const char* wayland;
		bool available;
		// What ChooseQtPlatform should return: a platform name to use, or null where the value of
		// QT_QPA_PLATFORM can stand as it is.
		const char* chosen;
	};
	const Case cases[] = {
		// Said outright, whatever XDG_SESSION_TYPE would make Qt take.
		{nullptr, ":0", nullptr, true, "xcb"},
		{nullptr, nullptr, "wayland-0", true, "wayland"},
		// XWayland beside Wayland: X11, where windows can be placed.
		{nullptr, ":0", "wayland-0", true, "xcb"},
		{nullptr, nullptr, nullptr, false, "offscreen"},
		{nullptr, "", "", false, "offscreen"},
		{"xcb", nullptr, "wayland-0", false, "offscreen"},
		{"xcb", ":1", nullptr, true, nullptr},
		{"wayland", ":1", nullptr, false, "offscreen"},
		{"wayland;xcb", ":1", nullptr, true, nullptr},
		{"offscreen", nullptr, nullptr, true, nullptr},
		{"xcb:nograb", ":1", nullptr, true, nullptr},
	};
	for (const Case& c : cases) {
		ScopedVariables environment({{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display},
			{"WAYLAND_DISPLAY", c.wayland}});
		// A std::string must not be made from a null pointer, so an unset variable is shown as
		// "-".
		SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " + (c.display ? c.display : "-")
			+ " " + (c.wayland ? c.wayland : "-"));
		EXPECT_EQ(BApplication::DisplayAvailable(), c.available);
		const char* chosen = BPrivate::ChooseQtPlatform();
		// EXPECT_STREQ accepts null pointers: two nulls are equal, and a null differs from every
		// string, even an empty one.
		EXPECT_STREQ(chosen, c.chosen);
	}
}

TEST(DisplayTest, WaylandIsTheDisplayOnlyWithoutX)
{
	struct Case {
		const char* platform;
		const char* display;
		const char* wayland;
		// For a platform list the answer depends on which displays exist: "wayland;xcb" gives
		// false with X alone and true when Wayland is there too.
		bool wayland_used;
	};
	const Case cases[] = {
		{nullptr, nullptr, "wayland-0", true},
		{nullptr, ":0", "wayland-0", false},
		{nullptr, ":0", nullptr, false},
		{nullptr, nullptr, nullptr, false},
		{"wayland", ":0", "wayland-0", true},
		{"wayland-egl", nullptr, "wayland-0", true},
		{"xcb", ":0", "wayland-0", false},
		// Qt goes on to the next of a list when the first has no display.
		{"wayland;xcb", ":0", nullptr, false},
		{"wayland;xcb", ":0", "wayland-0", true},
		{"offscreen", nullptr, "wayland-0", false},
	};
	for (const Case& c : cases) {
		ScopedVariables environment({{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display},
			{"WAYLAND_DISPLAY", c.wayland}});
		SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " + (c.display ? c.display : "-")
			+ " " + (c.wayland ? c.wayland : "-"));
		EXPECT_EQ(BApplication::DisplayIsWayland(), c.wayland_used);
	}
}

// What a program tells its user before it would start without a window. No X server answers
// on display 999 here, and no compositor on the socket that is only a file, nor where none
// is.
TEST(DisplayTest, ProblemsNameWhatIsMissing)
{
	// An array and not a pointer to a literal, because mkdtemp writes the final name over the X
	// characters.
	char directory[] = "/tmp/display-test-XXXXXX";
	ASSERT_NE(mkdtemp(directory), nullptr);
	std::string stale = std::string(directory) + "/wayland-9";
	// Creates an empty regular file: the path exists, but nothing can accept a connection on it.
	ASSERT_TRUE(std::ofstream(stale).good());
	// This path is never created, so it covers a socket that is missing altogether.
	std::string none = std::string(directory) + "/wayland-8";
	struct Case {
		const char* platform;
		const char* display;
		const char* wayland;
		// A std::string, since some expected texts are put together from the temporary paths. An
		// empty one means that no problem is reported.
		std::string problem;
	};
	const Case cases[] = {
		{nullptr, nullptr, nullptr, "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
		{"", "", "", "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
		{nullptr, ":999", nullptr, "Cannot reach the X display :999"},
		// X is used beside Wayland, so X is asked.
		{nullptr, ":999", stale.c_str(), "Cannot reach the X display :999"},
		{"xcb", ":999", "wayland-0", "Cannot reach the X display :999"},
		{"xcb", nullptr, "wayland-0", "No X display (DISPLAY is not set)"},
		{nullptr, nullptr, stale.c_str(), "Cannot reach the Wayland display " + stale},
		{nullptr, nullptr, none.c_str(), "Cannot reach the Wayland display " + none},
		{"offscreen", nullptr, nullptr, ""},
		{"minimal", ":999", nullptr, ""},
		{"wayland", ":999", nullptr, "No Wayland display (WAYLAND_DISPLAY is not set)"},
		{"wayland-egl", nullptr, stale.c_str(), "Cannot reach the Wayland display " + stale},
		{"wayland;xcb", ":999", nullptr, "Cannot reach the X display :999"},
	};
	for (const Case& c : cases) {
		// WAYLAND_SOCKET is cleared as well: Wayland clients take an open connection named there
		// before they look at WAYLAND_DISPLAY, which would bypass the rows.
		ScopedVariables environment({{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display},
			{"WAYLAND_DISPLAY", c.wayland}, {"WAYLAND_SOCKET", nullptr}});
		SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " + (c.display ? c.display : "-")
			+ " " + (c.wayland ? c.wayland : "-"));
		EXPECT_EQ(BApplication::DisplayProblem(), c.problem);
	}
	// The file goes first, because rmdir removes only an empty directory.
	unlink(stale.c_str());
	rmdir(directory);
}

TEST(DisplayTest, ScaleFactorsAreWholeNumbers)
{
	struct Case {
		const char* value;
		const char* taken;
	};
	const Case cases[] = {
		{"1.5", "2"},
		{"1.25", "1"},
		{"2.75", "3"},
		{"0.5", "1"},
		{"0.4", "1"},
		// Whole already, or nothing Qt would take: left for Qt.
		{"2", ""},
		{"1.0", ""},
		{nullptr, ""},
		{"", ""},
		{"two", ""},
		{"1.5x", ""},
		{"-2", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
		EXPECT_EQ(BPrivate::WholeScaleFactor(c.value), c.taken);
	}
}

TEST(DisplayTest, WithoutADisplayTheApplicationStillStarts)
{
	// In a child process: QApplication can only be made once per process with a platform.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// Changed in the child only; the environment of the test process stays as it was.
		unsetenv("QT_QPA_PLATFORM");
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		{
			// The inner block destroys the application before _exit, which runs no destructors for
			// locals, so a crash while it is torn down fails the test too.
			BApplication app(kTestSignature);
			// Posted before Run, so the request must wait in the queue until the loop starts and
			// then end it.
			be_app->PostMessage(B_QUIT_REQUESTED);
			app.Run();
		}
		// Leaves without returning into the test framework, which would otherwise go on running
		// tests in the child as well.
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// False when a signal ended the child, so a crash is told apart from a wrong exit status.
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}
