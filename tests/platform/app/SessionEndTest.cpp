// The end of a desktop session quits the application as closing its window does: the
// signals the session sends, a second one while the quit runs, and an exit from inside the
// running loop (the toolkit's, when the display connection is lost).
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "GuiTestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

class AskedWindow : public BWindow {
public:
	explicit AskedWindow(std::function<void()> onAsked = nullptr)
		: BWindow(BRect(10, 10, 109, 59), "Asked", B_TITLED_WINDOW, 0),
		  fOnAsked(std::move(onAsked)) {}

	bool QuitRequested() override
	{
		asked++;
		askedOn = find_thread(NULL);
		if (fOnAsked)
			fOnAsked();
		return true;
	}

	static inline std::atomic<int> asked{0};
	static inline std::atomic<thread_id> askedOn{-1};

private:
	std::function<void()> fOnAsked;
};

class ExitingApp : public BApplication {
public:
	ExitingApp() : BApplication(kTestSignature) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'exit')
			exit(1);
		BApplication::MessageReceived(message);
	}
};

void*
handler_of(int number)
{
	struct sigaction action;
	sigaction(number, NULL, &action);
	return (void*)action.sa_handler;
}

class SessionEndTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		AskedWindow::asked = 0;
		AskedWindow::askedOn = -1;
		GTEST_FLAG_SET(death_test_style, "threadsafe");
	}
};

}

TEST_F(SessionEndTest, EachSessionSignalQuitsTheApplicationThroughItsWindows)
{
	for (int number : {SIGTERM, SIGHUP, SIGINT}) {
		SCOPED_TRACE(number);
		AskedWindow::asked = 0;
		auto* app = new BApplication(kTestSignature);
		auto* window = new AskedWindow;
		window->Show();
		BMessenger messenger(window);
		// Caught before the loop runs: the quit waits for it.
		raise(number);
		app->Run();
		EXPECT_EQ(AskedWindow::asked, 1);
		EXPECT_EQ(AskedWindow::askedOn, find_thread(NULL));
		EXPECT_FALSE(messenger.IsValid());
		delete app;
		EXPECT_EQ(handler_of(number), (void*)SIG_DFL) << "the default action is back";
	}
}

TEST_F(SessionEndTest, ASignalIgnoredAtTheStartStaysIgnored)
{
	signal(SIGHUP, SIG_IGN);
	auto* app = new BApplication(kTestSignature);
	auto* window = new AskedWindow;
	window->Show();
	// Caught, the hang-up would make the next signal the second, which ends the process.
	raise(SIGHUP);
	raise(SIGTERM);
	app->Run();
	EXPECT_EQ(AskedWindow::asked, 1);
	delete app;
	EXPECT_EQ(handler_of(SIGHUP), (void*)SIG_IGN);
	signal(SIGHUP, SIG_DFL);
}

TEST_F(SessionEndTest, TheSameSignalAgainDuringTheQuitEndsTheProcessAtOnce)
{
	EXPECT_EXIT({
		BApplication app(kTestSignature);
		// The quit hangs; the sender's second signal does not wait for it.
		auto* window = new AskedWindow([] {
			raise(SIGTERM);
			PollUntil([] { return false; }, 60000000);
		});
		window->Show();
		raise(SIGTERM);
		app.Run();
		exit(0);
	}, testing::KilledBySignal(SIGTERM), "");
}

TEST_F(SessionEndTest, AnotherKindOfSignalDuringTheQuitLetsItFinish)
{
	EXPECT_EXIT({
		BApplication app(kTestSignature);
		// As systemd ends a session: SIGTERM, and SIGHUP right after it.
		auto* window = new AskedWindow([] { raise(SIGHUP); });
		window->Show();
		raise(SIGTERM);
		app.Run();
		fprintf(stderr, "asked %d\n", AskedWindow::asked.load());
		exit(0);
	}, testing::ExitedWithCode(0), "asked 1");
}

TEST_F(SessionEndTest, AnExitFromInsideTheLoopQuitsTheWindowsFirst)
{
	EXPECT_EXIT({
		ExitingApp app;
		thread_id gui = find_thread(NULL);
		auto* window = new AskedWindow([gui] {
			fprintf(stderr, "asked on the GUI thread: %d\n", find_thread(NULL) == gui);
		});
		window->Show();
		app.PostMessage('exit');
		app.Run();
		exit(0);
	}, testing::ExitedWithCode(1), "asked on the GUI thread: 1");
}
