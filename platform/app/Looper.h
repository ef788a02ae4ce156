/* A looper: a message queue and the thread that empties it, calling each message's target
   handler. Its lock nests and is a kernel semaphore, so kill_thread ends a blocked Lock. */
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class BMessage;

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	// Called with the looper locked (or never run); deletes the queued messages.
	virtual ~BLooper();

	// Copies the message. The one-argument forms target the looper itself; with a handler
	// argument NULL means the preferred handler. A handler of another looper gives
	// B_MISMATCHED_VALUES; a looper that is quitting, B_BAD_VALUE. replyTo is not used:
	// this layer has no replies.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// On the looper's thread, locked. B_QUIT_REQUESTED aimed at the looper asks
	// QuitRequested() and quits on true; everything else goes to handler->MessageReceived.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	// The message being dispatched, NULL between messages.
	BMessage* CurrentMessage() const;
	// Takes the current message over; the caller deletes it.
	BMessage* DetachCurrentMessage();

	// Handlers belong to one looper at a time. The looper is in its own list.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// Starts the thread and returns its id (B_ALREADY_RUNNING when it runs already). The
	// caller keeps any lock it holds; the loop waits for it.
	virtual thread_id Run();
	// From the looper's own thread: the loop ends after the current message and deletes the
	// looper (unlike BeOS, Quit returns first, so return right after calling it). From
	// another thread that holds the lock: the looper quits and the caller waits until it is
	// gone. A looper that never ran is deleted at once.
	virtual void Quit();
	virtual bool QuitRequested();

	// Lock is safe on a looper that has been deleted: it then returns false.
	bool Lock();
	void Unlock();
	// B_OK, B_TIMED_OUT, B_INTERRUPTED (the thread was killed) or B_BAD_VALUE (no such
	// looper any more).
	status_t LockWithTimeout(bigtime_t timeout);
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	thread_id Thread() const;
	team_id Team() const;

	static BLooper* LooperForThread(thread_id thread);

protected:
	// For a looper whose messages are dispatched on a thread it does not own (the
	// application on the GUI thread): called after a message is queued, instead of waking
	// the looper's thread.
	virtual void MessageQueued();
	// Dispatches the oldest queued message, locked, on the calling thread. False when the
	// queue was empty or the looper is quitting.
	bool DispatchNextMessage();
	void SetLooperThread(thread_id thread);
	bool IsQuitting() const;
	void SetQuitting();
	// Queues without checking that the handler belongs here (the check happens at
	// dispatch). For peers of the GUI thread, which may hold a handler that has gone.
	status_t PostUnchecked(BMessage* message, BHandler* handler);
	// Removes and returns the oldest queued message with that code, or NULL.
	BMessage* TakeQueuedMessage(uint32 what);

private:
	friend class BMessenger;
	friend class BApplication;

	struct Entry {
		BMessage* message;
		BHandler* handler;
		bool preferred;
	};

	// For messengers: the looper's serial number while it is alive, 0 after. A messenger
	// posts through _PostIfAlive so that a deleted looper is never touched.
	static uint64 _SerialOf(const BLooper* looper);
	static bool _IsAlive(const BLooper* looper, uint64 serial);
	static status_t _PostIfAlive(const BLooper* looper, uint64 serial, BMessage* message,
		BHandler* handler, bool preferred);

	// Locks the looper if it is still alive (and, with a serial, still that looper).
	static status_t _LockAlive(const BLooper* looper, uint64 serial, bigtime_t timeout);

	static status_t _LoopEntry(void* data);
	void _Loop();
	// Called, with the looper locked, right before it is deleted: from then on messengers
	// and other threads treat it as gone.
	void _MarkDying();
	status_t _Lock(bigtime_t timeout);
	status_t _Queue(BMessage* copy, BHandler* handler, bool preferred);
	bool _HasHandler(const BHandler* handler) const;
	void _DispatchEntry(const Entry& entry);

	uint64 fSerial;
	sem_id fLockSem;
	sem_id fQueueSem;
	std::atomic<thread_id> fOwner;
	int32 fOwnerCount;
	thread_id fThread;
	int32 fPriority;
	std::atomic<bool> fTerminating;
	bool fAwaited;
	std::shared_ptr<std::atomic<bool>> fExited;

	mutable std::mutex fQueueMutex;
	std::deque<Entry> fQueue;
	mutable std::mutex fHandlerMutex;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	BMessage* fCurrentMessage;
};

#endif
