#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include "GuiHandOff.h"
#include "LooperPrivate.h"

using namespace BPrivate;

#include <algorithm>
#include <unistd.h>
#include <unordered_map>

namespace {

// Every looper not yet destroyed, so that Lock and messengers can tell a deleted looper
// from a live one without touching its memory. A dying one stays listed until ~BLooper so
// that its own thread can still lock it from the destructors, but nobody else reaches it.
struct Listing {
	uint64 serial;
	bool dying;
};
std::mutex sLooperListLock;
std::unordered_map<const BLooper*, Listing> sLoopers;
uint64 sNextSerial = 1;

// Threads of loopers that deleted themselves: nobody waits for them, so they are collected
// here later.
std::mutex sFinishedLock;
std::vector<thread_id> sFinished;

}

void BPrivate::CollectFinishedLoopers()
{
	std::vector<thread_id> finished;
	{
		std::lock_guard<std::mutex> guard(sFinishedLock);
		finished.swap(sFinished);
	}
	for (thread_id thread : finished) {
		status_t ignored;
		wait_for_thread(thread, &ignored);
	}
}

BLooper::BLooper(const char* name, int32 priority, int32 /*portCapacity*/)
	: BHandler(name),
	  fLockSem(create_sem(0, "looper lock")),
	  fQueueSem(create_sem(0, "looper queue")),
	  fOwner(find_thread(NULL)),
	  fOwnerCount(1),
	  fThread(-1),
	  fPriority(priority),
	  fTerminating(false),
	  fAwaited(false),
	  fExited(std::make_shared<std::atomic<bool>>(false)),
	  fPreferred(NULL),
	  fCurrentMessage(NULL)
{
	// Created locked by the creating thread, as on BeOS; Run() gives that lock up.
	{
		std::lock_guard<std::mutex> guard(sLooperListLock);
		fSerial = sNextSerial++;
		sLoopers[this] = Listing{fSerial, false};
	}
	AddHandler(this);
}

BLooper::~BLooper()
{
	{
		std::lock_guard<std::mutex> guard(sLooperListLock);
		sLoopers.erase(this);
	}
	{
		std::lock_guard<std::mutex> guard(fQueueMutex);
		for (Entry& entry : fQueue)
			delete entry.message;
		fQueue.clear();
	}
	delete fCurrentMessage;
	fCurrentMessage = NULL;
	{
		std::lock_guard<std::mutex> guard(fHandlerMutex);
		for (BHandler* handler : fHandlers)
			handler->fLooper = NULL;
		fHandlers.clear();
	}
	fOwner = -1;
	// Deleting the lock fails every thread still waiting for it.
	delete_sem(fLockSem);
	delete_sem(fQueueSem);
}

void BLooper::_MarkDying()
{
	// Under the list's lock: a messenger's post that found the looper alive holds it too,
	// so it has finished (MessageQueued included) before any destructor starts.
	std::lock_guard<std::mutex> guard(sLooperListLock);
	auto it = sLoopers.find(this);
	if (it != sLoopers.end())
		it->second.dying = true;
}

uint64 BLooper::_SerialOf(const BLooper* looper)
{
	std::lock_guard<std::mutex> guard(sLooperListLock);
	auto it = sLoopers.find(looper);
	return it != sLoopers.end() && !it->second.dying ? it->second.serial : 0;
}

bool BLooper::_IsAlive(const BLooper* looper, uint64 serial)
{
	std::lock_guard<std::mutex> guard(sLooperListLock);
	auto it = sLoopers.find(looper);
	return it != sLoopers.end() && !it->second.dying && it->second.serial == serial;
}

status_t BLooper::_PostIfAlive(const BLooper* looper, uint64 serial, BMessage* message,
	BHandler* handler, bool preferred)
{
	BMessage* copy = new BMessage(*message);
	std::unique_lock<std::mutex> guard(sLooperListLock);
	auto it = sLoopers.find(looper);
	if (it == sLoopers.end() || it->second.dying || it->second.serial != serial) {
		guard.unlock();
		delete copy;
		return B_BAD_PORT_ID;
	}
	// Until it is marked dying, which waits for this lock, no destructor of it runs.
	return const_cast<BLooper*>(looper)->_Queue(copy, handler, preferred);
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return _Queue(new BMessage(*message), this, false);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* /*replyTo*/)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	return _Queue(new BMessage(*message), handler, handler == NULL);
}

status_t BLooper::PostUnchecked(BMessage* message, BHandler* handler)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return _Queue(new BMessage(*message), handler, handler == NULL);
}

status_t BLooper::_Queue(BMessage* copy, BHandler* handler, bool preferred)
{
	if (fTerminating) {
		delete copy;
		return B_BAD_VALUE;
	}
	{
		std::lock_guard<std::mutex> guard(fQueueMutex);
		fQueue.push_back(Entry{copy, handler, preferred});
	}
	MessageQueued();
	return B_OK;
}

void BLooper::MessageQueued()
{
	release_sem(fQueueSem);
}

BMessage* BLooper::TakeQueuedMessage(uint32 what)
{
	std::lock_guard<std::mutex> guard(fQueueMutex);
	for (auto it = fQueue.begin(); it != fQueue.end(); ++it) {
		if (it->message->what == what) {
			BMessage* message = it->message;
			fQueue.erase(it);
			// The queue semaphore keeps its count; the loop skips the missing entry.
			return message;
		}
	}
	return NULL;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL)
		return;
	if (handler->fLooper != NULL && handler->fLooper != this)
		handler->fLooper->RemoveHandler(handler);
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	if (std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
		fHandlers.push_back(handler);
	handler->fLooper = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this)
		return false;
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (it == fHandlers.end())
		return false;
	fHandlers.erase(it);
	handler->fLooper = NULL;
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}

int32 BLooper::CountHandlers() const
{
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	return (int32)fHandlers.size();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	if (index < 0 || index >= (int32)fHandlers.size())
		return NULL;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return it == fHandlers.end() ? -1 : (int32)(it - fHandlers.begin());
}

bool BLooper::_HasHandler(const BHandler* handler) const
{
	std::lock_guard<std::mutex> guard(fHandlerMutex);
	return std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end();
}

BHandler* BLooper::PreferredHandler() const
{
	return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != NULL && _HasHandler(handler) ? handler : NULL;
}

thread_id BLooper::Run()
{
	if (fThread >= 0)
		return B_ALREADY_RUNNING;
	CollectFinishedLoopers();
	const char* name = Name() != NULL ? Name() : "looper";
	thread_id thread = spawn_thread(_LoopEntry, name, fPriority, this);
	if (thread < 0)
		return thread;
	{
		std::lock_guard<std::mutex> guard(sLooperListLock);
		fThread = thread;
	}
	if (IsLocked())
		Unlock();
	resume_thread(thread);
	return thread;
}

void BLooper::SetLooperThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(sLooperListLock);
	fThread = thread;
}

status_t BLooper::_LoopEntry(void* data)
{
	static_cast<BLooper*>(data)->_Loop();
	return B_OK;
}

void BLooper::_Loop()
{
	std::shared_ptr<std::atomic<bool>> exited = fExited;
	for (;;) {
		// Both waits end with an error once the thread has been killed.
		if (acquire_sem(fQueueSem) != B_OK)
			break;
		if (!Lock())
			break;
		if (!fTerminating)
			DispatchNextMessage();
		if (fTerminating) {
			if (!fAwaited) {
				// Listed first, so that whoever collects later cannot miss this thread.
				std::lock_guard<std::mutex> guard(sFinishedLock);
				sFinished.push_back(find_thread(NULL));
			}
			_MarkDying();
			delete this;
			break;
		}
		Unlock();
	}
	exited->store(true);
	WakeGui();
}

bool BLooper::DispatchNextMessage()
{
	if (fTerminating)
		return false;
	Entry entry;
	{
		std::lock_guard<std::mutex> guard(fQueueMutex);
		if (fQueue.empty())
			return false;
		entry = fQueue.front();
		fQueue.pop_front();
	}
	_DispatchEntry(entry);
	return true;
}

void BLooper::_DispatchEntry(const Entry& entry)
{
	BHandler* handler = entry.preferred
		? (PreferredHandler() != NULL ? PreferredHandler() : this) : entry.handler;
	// A handler removed or deleted since the message was posted gets nothing.
	if (!_HasHandler(handler)) {
		delete entry.message;
		return;
	}
	BMessage* previous = fCurrentMessage;
	fCurrentMessage = entry.message;
	DispatchMessage(entry.message, handler);
	delete fCurrentMessage;
	fCurrentMessage = previous;
}

bool BLooper::IsQuitting() const
{
	return fTerminating;
}

void BLooper::SetQuitting()
{
	fTerminating = true;
}

void BLooper::Quit()
{
	thread_id self = find_thread(NULL);
	if (fOwner != self && !Lock())
		return;
	if (fThread < 0) {
		_MarkDying();
		delete this;
		return;
	}
	if (self == fThread) {
		fTerminating = true;
		return;
	}
	fAwaited = true;
	fTerminating = true;
	std::shared_ptr<std::atomic<bool>> exited = fExited;
	thread_id thread = fThread;
	release_sem(fQueueSem);
	// Give the lock up whole: the loop needs it to end. The looper may be gone right after.
	fOwnerCount = 0;
	fOwner = -1;
	release_sem(fLockSem);
	if (IsGuiThread())
		PumpUntil([&exited] { return exited->load(); });
	status_t ignored;
	wait_for_thread(thread, &ignored);
}

bool BLooper::QuitRequested()
{
	return true;
}

bool BLooper::Lock()
{
	return _Lock(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return _Lock(timeout);
}

status_t BLooper::_Lock(bigtime_t timeout)
{
	return _LockAlive(this, 0, timeout);
}

status_t BLooper::_LockAlive(const BLooper* target, uint64 serial, bigtime_t timeout)
{
	thread_id self = find_thread(NULL);
	sem_id sem;
	BLooper* looper;
	{
		// Only a listed looper is touched; a deleted one is not even looked at.
		std::lock_guard<std::mutex> guard(sLooperListLock);
		auto it = sLoopers.find(target);
		if (it == sLoopers.end() || (serial != 0 && it->second.serial != serial))
			return B_BAD_VALUE;
		looper = const_cast<BLooper*>(target);
		if (looper->fOwner == self) {
			looper->fOwnerCount++;
			return B_OK;
		}
		// A dying looper is locked by the thread deleting it, for good.
		if (it->second.dying)
			return B_BAD_VALUE;
		sem = looper->fLockSem;
	}
	status_t status;
	if (IsGuiThread()) {
		// The display server must keep serving while it waits, or a looper that needs it
		// while holding this lock would never let go.
		status = B_TIMED_OUT;
		PumpUntil([&status, sem] {
			status = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0);
			return status != B_WOULD_BLOCK && status != B_TIMED_OUT;
		}, timeout);
		if (status == B_WOULD_BLOCK)
			status = B_TIMED_OUT;
	} else if (timeout == B_INFINITE_TIMEOUT) {
		status = acquire_sem(sem);
	} else {
		status = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, timeout);
		if (status == B_WOULD_BLOCK)
			status = B_TIMED_OUT;
	}
	if (status == B_BAD_SEM_ID)
		return B_BAD_VALUE;
	if (status != B_OK)
		return status;
	// Holding the lock, the looper cannot be deleted by anyone else.
	looper->fOwner = self;
	looper->fOwnerCount = 1;
	return B_OK;
}

void BLooper::Unlock()
{
	if (fOwner != find_thread(NULL))
		return;
	if (--fOwnerCount > 0)
		return;
	fOwner = -1;
	release_sem(fLockSem);
	WakeGui();
}

bool BLooper::IsLocked() const
{
	return fOwner == find_thread(NULL);
}

thread_id BLooper::LockingThread() const
{
	return fOwner;
}

int32 BLooper::CountLocks() const
{
	return fOwner >= 0 ? fOwnerCount : 0;
}

thread_id BLooper::Thread() const
{
	return fThread;
}

team_id BLooper::Team() const
{
	return getpid();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(sLooperListLock);
	for (auto& [looper, listing] : sLoopers) {
		if (!listing.dying && looper->fThread == thread)
			return const_cast<BLooper*>(looper);
	}
	return NULL;
}
