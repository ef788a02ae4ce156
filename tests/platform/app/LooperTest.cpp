/*
 * Checks message delivery, locking and the end of a looper that runs in its own thread. The
 * recording classes write what they are sent to a Recorder, and the tests poll it with WaitFor,
 * because posting returns before the message is dispatched. Loopers are made with new and end
 * through Quit, called with the lock held or by the looper itself after an accepted quit request;
 * either way the object is gone afterwards. Recorders and flags are locals of the test, so each
 * looper has to end before they do.
 */
#include <AppDefs.h>
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "GuiTestSupport.h"

namespace {

class RecordingHandler : public BHandler {
public:
	RecordingHandler(Recorder* recorder, const char* name = "recording")
		: BHandler(name), fRecorder(recorder) {}
	void MessageReceived(BMessage* message) override { fRecorder->Add(message); }

private:
	Recorder* fRecorder;
};

// Sets the caller's flag in its destructor, which lets a test see the deletion without touching
// the dead object. Both recorder and flag are borrowed; the flag may be null.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(Recorder* recorder, std::atomic<bool>* destroyed, bool allowQuit = true)
		: BLooper("recording looper"), fRecorder(recorder), fDestroyed(destroyed),
		  fAllowQuit(allowQuit) {}
	~RecordingLooper() override
	{
		if (fDestroyed != nullptr)
			*fDestroyed = true;
	}
	void MessageReceived(BMessage* message) override { fRecorder->Add(message); }
	bool QuitRequested() override
	{
		// The hook gets no argument, so the request is taken from CurrentMessage, which is the
		// message being dispatched.
		fRecorder->Add(CurrentMessage());
		return fAllowQuit;
	}

private:
	Recorder* fRecorder;
	std::atomic<bool>* fDestroyed;
	bool fAllowQuit;
};

// The index is what Recorder keeps of a message's content; tests use it to check order and
// identity.
BMessage Indexed(uint32 what, int32 index)
{
	BMessage message(what);
	message.AddInt32("index", index);
	return message;
}

using LooperTest = GuiTest;

TEST_F(LooperTest, MessagesReachTheHandlerOnTheLooperThreadInOrder)
{
	Recorder recorder;
	std::atomic<bool> destroyed{false};
	auto* looper = new RecordingLooper(&recorder, &destroyed);
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);

	// Posted from two threads: each one's messages keep their order.
	std::thread other([looper] {
		for (int32 i = 0; i < 100; i++) {
			BMessage message = Indexed('othr', i);
			looper->PostMessage(&message);
		}
	});
	for (int32 i = 0; i < 100; i++) {
		BMessage message = Indexed('main', i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	other.join();
	ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 200; }));

	// The two senders may interleave freely, so each has its own counter and no order between them
	// is expected.
	int32 nextMain = 0, nextOther = 0;
	for (const Record& record : recorder.Records()) {
		EXPECT_EQ(record.thread, thread);
		if (record.what == 'main') {
			EXPECT_EQ(record.index, nextMain++);
		} else {
			EXPECT_EQ(record.index, nextOther++);
		}
	}
	EXPECT_EQ(nextMain, 100);
	EXPECT_EQ(nextOther, 100);

	// Quit has to be called with the lock held. It deletes the looper, so from here on only the
	// flag may be read.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(destroyed);
}

TEST_F(LooperTest, PostToAHandlerChecksItsLooperAndSkipsARemovedOne)
{
	Recorder looperRecorder, handlerRecorder;
	auto* looper = new RecordingLooper(&looperRecorder, nullptr);
	auto* otherLooper = new RecordingLooper(&looperRecorder, nullptr);
	RecordingHandler handler(&handlerRecorder);
	RecordingHandler stranger(&handlerRecorder, "stranger");
	looper->AddHandler(&handler);
	otherLooper->AddHandler(&stranger);
	EXPECT_EQ(handler.Looper(), looper);

	BMessage message = Indexed('hndl', 1);
	// The stranger belongs to the other looper, so the post is refused at once and nothing is
	// queued.
	EXPECT_EQ(looper->PostMessage(&message, &stranger), B_MISMATCHED_VALUES);
	EXPECT_EQ(looper->PostMessage(&message, &handler), B_OK);
	// Queued for the handler, which leaves before the loop runs: nobody gets it.
	BMessage late = Indexed('late', 2);
	EXPECT_EQ(looper->PostMessage(&late, &handler), B_OK);
	// Taken out, put back and taken out again while two messages for it wait. What counts is that
	// it is no longer in the looper when they are dispatched.
	looper->RemoveHandler(&handler);
	EXPECT_EQ(handler.Looper(), nullptr);
	looper->AddHandler(&handler);
	looper->RemoveHandler(&handler);
	// Queued behind the handler's messages. Once it has arrived those have been dealt with, so a
	// count of 0 means they were dropped and are not just late.
	BMessage marker = Indexed('mark', 3);
	looper->PostMessage(&marker);

	looper->Run();
	ASSERT_TRUE(WaitFor([&] { return looperRecorder.CountOf('mark') == 1; }));
	EXPECT_EQ(handlerRecorder.Count(), 0u);

	// Now delivered: the handler is back in the looper.
	looper->Lock();
	looper->AddHandler(&handler);
	looper->Unlock();
	looper->PostMessage(&message, &handler);
	ASSERT_TRUE(WaitFor([&] { return handlerRecorder.CountOf('hndl') == 1; }));
	EXPECT_EQ(handlerRecorder.Records()[0].thread, looper->Thread());

	looper->Lock();
	// The handler is a local of the test and not the looper's to delete, so it leaves before the
	// looper goes.
	looper->RemoveHandler(&handler);
	looper->Quit();
	otherLooper->RemoveHandler(&stranger);
	otherLooper->Quit();
}

TEST_F(LooperTest, LockNestsAndKeepsOtherThreadsOut)
{
	Recorder recorder;
	auto* looper = new RecordingLooper(&recorder, nullptr);
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	status_t whileHeld = B_OK;
	// Waits 20000 microseconds, or 20 ms, for a lock held by the test's thread. The join makes
	// whileHeld ready to read.
	std::thread([&] { whileHeld = looper->LockWithTimeout(20000); }).join();
	EXPECT_EQ(whileHeld, B_TIMED_OUT);

	// Gives back one of two levels, so the lock is still held and the second thread must time out
	// again.
	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	std::thread([&] { whileHeld = looper->LockWithTimeout(20000); }).join();
	EXPECT_EQ(whileHeld, B_TIMED_OUT);

	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	status_t afterUnlock = B_ERROR;
	std::thread([&] {
		// The lock is free now, so waiting without a limit returns. The thread that took the lock
		// also gives it back, or Lock at the end of the test would hang.
		afterUnlock = looper->LockWithTimeout(B_INFINITE_TIMEOUT);
		if (afterUnlock == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(afterUnlock, B_OK);

	looper->Lock();
	looper->Quit();
}

// Shared between the test and the thread it kills. result is -1 until Lock returns, then 1 for a
// lock obtained and 0 for a failure.
struct BlockedLock {
	BLooper* looper;
	std::atomic<bool> started{false};
	std::atomic<int> result{-1};
};

status_t LockFromThread(void* data)
{
	auto* blocked = static_cast<BlockedLock*>(data);
	// Set before Lock, since nothing after it runs while the thread is blocked.
	blocked->started = true;
	blocked->result = blocked->looper->Lock() ? 1 : 0;
	return B_OK;
}

TEST_F(LooperTest, KillingAThreadEndsItsBlockedLockWithFailure)
{
	Recorder recorder;
	auto* looper = new RecordingLooper(&recorder, nullptr);
	looper->Run();
	ASSERT_TRUE(looper->Lock());

	BlockedLock blocked;
	blocked.looper = looper;
	thread_id thread = spawn_thread(LockFromThread, "locker", B_NORMAL_PRIORITY, &blocked);
	ASSERT_GE(thread, 0);
	resume_thread(thread);
	ASSERT_TRUE(WaitFor([&] { return blocked.started.load(); }));
	// Blocked in Lock or about to be: either way the kill makes it fail.
	EXPECT_EQ(kill_thread(thread), B_OK);
	// A 0 and not the initial -1 shows that Lock returned in the thread, and that kill_thread came
	// back only after the result was stored.
	EXPECT_EQ(blocked.result, 0);

	// The looper and its lock are unharmed.
	EXPECT_TRUE(looper->IsLocked());
	BMessage message = Indexed('live', 0);
	// Posted while the test holds the lock. Its arrival after Unlock shows that the looper can
	// still take its own lock.
	looper->PostMessage(&message);
	looper->Unlock();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('live') == 1; }));
	looper->Lock();
	looper->Quit();
}

TEST_F(LooperTest, QuitRequestedDecidesWhetherTheLooperGoes)
{
	struct Case {
		bool allowQuit;
		bool gone;
	};
	for (Case c : {Case{false, false}, Case{true, true}}) {
		Recorder recorder;
		std::atomic<bool> destroyed{false};
		auto* looper = new RecordingLooper(&recorder, &destroyed, c.allowQuit);
		looper->Run();
		BMessenger messenger(looper);
		ASSERT_TRUE(messenger.IsValid());
		EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
		// The request is recorded before QuitRequested returns its answer, so this does not yet
		// tell whether the looper goes; the deletion is awaited separately below.
		ASSERT_TRUE(WaitFor([&] { return recorder.CountOf(B_QUIT_REQUESTED) == 1; }));
		if (c.gone) {
			ASSERT_TRUE(WaitFor([&] { return destroyed.load(); }));
			EXPECT_FALSE(messenger.IsValid());
			EXPECT_EQ(messenger.SendMessage('gone'), B_BAD_PORT_ID);
			EXPECT_FALSE(messenger.LockTarget());
		} else {
			BMessage message = Indexed('stay', 0);
			EXPECT_EQ(messenger.SendMessage(&message), B_OK);
			ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('stay') == 1; }));
			EXPECT_FALSE(destroyed);
			// LockTarget locks the looper through the messenger, which gives this thread the lock
			// that Quit needs.
			ASSERT_TRUE(messenger.LockTarget());
			looper->Quit();
			EXPECT_TRUE(destroyed);
			EXPECT_FALSE(messenger.IsValid());
		}
	}
}

TEST_F(LooperTest, QuitFromAnotherThreadWaitsForTheLooperToGo)
{
	Recorder recorder;
	std::atomic<bool> destroyed{false};
	auto* looper = new RecordingLooper(&recorder, &destroyed);
	thread_id thread = looper->Run();
	std::thread([&] {
		ASSERT_TRUE(looper->Lock());
		looper->Quit();
		// Checked right after Quit, with no polling: Quit must not return before the looper's
		// destructor has run.
		EXPECT_TRUE(destroyed);
	}).join();
	thread_info info;
	// The thread must be gone as well as the object, so its id is no longer known.
	EXPECT_NE(get_thread_info(thread, &info), B_OK);
}

TEST_F(LooperTest, CurrentMessageIsTheOneBeingDispatched)
{
	struct Seer : BLooper {
		std::atomic<int32> seen{-1};
		void MessageReceived(BMessage* message) override
		{
			// seen tells three outcomes apart: -1 for nothing dispatched, -2 for a current message
			// other than the argument, and the index, here 7, when both are the same object.
			seen = CurrentMessage() == message ? message->FindInt32("index") : -2;
		}
	};
	auto* looper = new Seer;
	looper->Run();
	// Nothing has been posted yet, so there is no message in dispatch.
	EXPECT_EQ(looper->CurrentMessage(), nullptr);
	BMessage message = Indexed('curr', 7);
	looper->PostMessage(&message);
	ASSERT_TRUE(WaitFor([&] { return looper->seen == 7; }));
	looper->Lock();
	looper->Quit();
}

TEST_F(LooperTest, InvokerSendsACopyOfItsMessageToTheTarget)
{
	Recorder recorder;
	auto* looper = new RecordingLooper(&recorder, nullptr);
	RecordingHandler handler(&recorder);
	looper->AddHandler(&handler);
	looper->Run();

	BInvoker invoker;
	// Without a message of its own and without an argument there is nothing to send.
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
	BMessage* model = new BMessage('invk');
	model->AddInt32("index", 5);
	// The invoker takes over the model, which is why the test does not delete it.
	invoker.SetMessage(model);
	EXPECT_EQ(invoker.Message(), model);
	EXPECT_EQ(invoker.Command(), (uint32)'invk');
	EXPECT_EQ(invoker.SetTarget(&handler), B_OK);
	EXPECT_EQ(invoker.Target(), &handler);
	EXPECT_EQ(invoker.Invoke(), B_OK);
	BMessage other = Indexed('othr', 6);
	// A message given to Invoke is sent in place of the model, which stays set.
	EXPECT_EQ(invoker.Invoke(&other), B_OK);
	ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 2; }));
	std::vector<Record> records = recorder.Records();
	EXPECT_EQ(records[0].what, (uint32)'invk');
	EXPECT_EQ(records[0].index, 5);
	EXPECT_EQ(records[1].what, (uint32)'othr');

	// A target handler of no looper cannot be aimed at.
	RecordingHandler loose(&recorder);
	EXPECT_EQ(invoker.SetTarget(&loose), B_BAD_HANDLER);
	// The failed SetTarget has also dropped the earlier target: the call fails and does not reach
	// the old handler.
	EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);

	looper->Lock();
	looper->RemoveHandler(&handler);
	looper->Quit();
}

TEST_F(LooperTest, MessengerBySignatureReachesOnlyThisApplication)
{
	status_t result = B_ERROR;
	// The signature is the running test application's own, so it resolves without a team id, for
	// which -1 is passed.
	BMessenger self(kTestSignature, -1, &result);
	EXPECT_EQ(result, B_OK);
	EXPECT_TRUE(self.IsValid());

	// No running browser can be addressed: callers go on to launch it.
	BMessenger browser("application/x-vnd.Be-NPOS", -1, &result);
	EXPECT_EQ(result, B_BAD_VALUE);
	EXPECT_FALSE(browser.IsValid());
	BMessage message('none');
	// Sending through the invalid messenger reports an error to the caller, so the message is not
	// lost unnoticed.
	EXPECT_EQ(browser.SendMessage(&message), B_BAD_PORT_ID);
}

}
