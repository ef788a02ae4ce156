// Threads with platform ids. An id is the thread's Linux thread id, so ids differ between
// processes as well as within one, and the main thread's id is the process id.
#include <OS.h>

#include "KernelPrivate.h"
#include "ThreadPrivate.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <vector>

using namespace BKernelPrivate;

namespace {

// Forks this process came through. The child's fork handler may do no more than count:
// another thread of the parent may have held the allocator's lock at the fork, so that the
// child must not allocate or free before it execs. What the parent's threads left in the
// tables is put right on the tables' first use after the fork instead.
std::atomic<uint32> sForks{0};

// Records of the parent's threads, in a forked child: only the forking thread lives on,
// under a new id, so the records would lie. They are kept, never destroyed nor signalled:
// threads of the parent were waiting on their condition variables, and destroying or
// signalling such a copy could block for ever. kernel_lock held.
void keep_for_good(std::shared_ptr<ThreadRecord> record)
{
	static auto* sGraveyard = new std::vector<std::shared_ptr<ThreadRecord>>;
	sGraveyard->push_back(std::move(record));
}

struct ThreadTable {
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
	uint32 forks = 0;
};

// kernel_lock held.
ThreadTable& table()
{
	// Never destroyed: thread-exit hooks still reach it while the process exits.
	static ThreadTable* sTable = new ThreadTable;
	if (forked_since(sTable->forks)) {
		for (auto& entry : sTable->threads)
			keep_for_good(std::move(entry.second));
		sTable->threads.clear();
	}
	return *sTable;
}

// Lets a thread know its record; for threads started elsewhere it also marks the end of
// the thread, when the thread's exit runs this destructor. A record from before the
// process's last fork belongs to the parent's thread.
struct CurrentThread {
	std::shared_ptr<ThreadRecord> record;
	uint32 forks = 0;

	bool Stale() const { return forks != sForks.load(std::memory_order_relaxed); }
	// kernel_lock held.
	void ForgetParent()
	{
		if (Stale()) {
			if (record != nullptr)
				keep_for_good(std::move(record));
			record = nullptr;
			forks = sForks.load(std::memory_order_relaxed);
		}
	}
	~CurrentThread();
};

thread_local CurrentThread tCurrent;

std::shared_ptr<ThreadRecord> find_record(thread_id id)
{
	ThreadTable& t = table();
	auto it = t.threads.find(id);
	return it == t.threads.end() ? nullptr : it->second;
}

void insert_record(const std::shared_ptr<ThreadRecord>& record)
{
	ThreadTable& t = table();
	auto it = t.threads.find(record->id);
	if (it != t.threads.end()) {
		// The kernel gave the id anew, so the thread that had it has ended; nobody
		// collected it, and its slot now belongs to the new thread.
		ThreadRecord& old = *it->second;
		if (old.spawned && !old.claimed)
			pthread_detach(old.handle);
		old.claimed = true;
		old.ended = true;
		old.done.notify_all();
		it->second = record;
	} else {
		t.threads.emplace(record->id, record);
	}
}

void erase_record(const std::shared_ptr<ThreadRecord>& record)
{
	ThreadTable& t = table();
	auto it = t.threads.find(record->id);
	if (it != t.threads.end() && it->second == record)
		t.threads.erase(it);
}

CurrentThread::~CurrentThread()
{
	if (record == nullptr || (record->spawned && !Stale()))
		return;
	std::unique_lock<std::mutex> lock = lock_kernel();
	ForgetParent();
	if (record == nullptr)
		return;
	record->ended = true;
	record->done.notify_all();
	erase_record(record);
	// The main thread's thread-local objects go before the static destructors, which may
	// still call the kernel and then find this record through the handle just destroyed:
	// it is kept alive for good.
	if (record->id == getpid()) {
		static auto* sKept = new std::vector<std::shared_ptr<ThreadRecord>>;
		sKept->push_back(record);
	}
}

std::string cut_name(const char* name, size_t length)
{
	std::string result = name != nullptr ? name : "";
	if (result.size() > length)
		result.resize(length);
	return result;
}

// The kernel keeps 15 characters of a thread's name.
void set_system_name(pthread_t handle, const std::string& name)
{
	pthread_setname_np(handle, cut_name(name.c_str(), 15).c_str());
}

// Gives the calling thread, started outside spawn_thread, its record. kernel_lock held.
ThreadRecord* register_current()
{
	tCurrent.ForgetParent();
	if (tCurrent.record != nullptr)
		return tCurrent.record.get();
	auto record = std::make_shared<ThreadRecord>();
	record->id = gettid();
	record->handle = pthread_self();
	record->resumed = true;
	char name[16] = "";
	if (pthread_getname_np(pthread_self(), name, sizeof(name)) == 0)
		record->name = name;
	insert_record(record);
	tCurrent.record = record;
	return record.get();
}

// Below-normal priorities become a higher nice value of the thread alone. Raising a
// thread's nice value is always allowed; nothing ever lowers it, which would need
// privileges, so higher priorities are only recorded.
void apply_priority(int32 priority)
{
	if (priority >= B_NORMAL_PRIORITY)
		return;
	int nice = priority <= B_IDLE_PRIORITY ? 19 : B_NORMAL_PRIORITY - priority;
	pid_t tid = gettid();
	errno = 0;
	int current = getpriority(PRIO_PROCESS, tid);
	if (errno == 0 && current < nice)
		setpriority(PRIO_PROCESS, tid, nice);
}

void* thread_entry(void* argument)
{
	auto* handoff = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
	std::shared_ptr<ThreadRecord> record = std::move(*handoff);
	delete handoff;
	tCurrent.record = record;
	tCurrent.forks = sForks.load(std::memory_order_relaxed);

	// Name and priority are set before spawn_thread returns, so a rename comes after.
	set_system_name(pthread_self(), record->name);
	apply_priority(record->priority);

	bool run;
	{
		std::unique_lock<std::mutex> lock = lock_kernel();
		record->id = gettid();
		record->done.notify_all();
		block_until(lock, record->wake, B_INFINITE_TIMEOUT, B_THREAD_SUSPENDED,
			[&] { return record->resumed; });
		run = !record->killed;
	}

	// A thread killed before it ran never enters its function.
	status_t exitValue = run ? record->func(record->data) : B_INTERRUPTED;

	std::unique_lock<std::mutex> lock = lock_kernel();
	// Forked meanwhile, and this is the child: the record is the parent's.
	if (tCurrent.Stale())
		return nullptr;
	record->exitValue = exitValue;
	record->ended = true;
	record->state = B_THREAD_RUNNING;
	record->done.notify_all();
	return nullptr;
}

// Takes an ended thread out of the table; the caller joins it after unlocking.
bool claim(const std::shared_ptr<ThreadRecord>& record)
{
	if (record->claimed)
		return false;
	record->claimed = true;
	erase_record(record);
	return record->spawned;
}

void prepare_fork()
{
	kernel_lock().lock();
}

void parent_after_fork()
{
	kernel_lock().unlock();
}

// Only async-signal-safe calls here.
void child_after_fork()
{
	sForks.fetch_add(1, std::memory_order_relaxed);
	kernel_lock().unlock();
}

struct ForkHandlers {
	ForkHandlers() { pthread_atfork(prepare_fork, parent_after_fork, child_after_fork); }
};

ForkHandlers sForkHandlers;

}  // namespace

namespace BKernelPrivate {

std::mutex& kernel_lock()
{
	static std::mutex* sLock = new std::mutex;
	return *sLock;
}

std::unique_lock<std::mutex> lock_kernel()
{
	std::mutex& lock = kernel_lock();
	for (int i = 0; i < 200; i++) {
		if (lock.try_lock())
			return std::unique_lock<std::mutex>(lock, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#endif
	}
	return std::unique_lock<std::mutex>(lock);
}

ThreadRecord* current_record()
{
	return tCurrent.Stale() ? nullptr : tCurrent.record.get();
}

bool forked_since(uint32& forks)
{
	uint32 now = sForks.load(std::memory_order_relaxed);
	if (forks == now)
		return false;
	forks = now;
	return true;
}

}  // namespace BKernelPrivate

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->spawned = true;
	record->name = cut_name(name, B_OS_NAME_LENGTH - 1);
	record->priority = priority;
	record->func = func;
	record->data = data;
	record->state = B_THREAD_SUSPENDED;

	auto* handoff = new std::shared_ptr<ThreadRecord>(record);
	pthread_t handle;
	int error = pthread_create(&handle, nullptr, thread_entry, handoff);
	if (error != 0) {
		delete handoff;
		return error == EAGAIN ? B_NO_MORE_THREADS : status_from_errno(error);
	}

	std::unique_lock<std::mutex> lock = lock_kernel();
	record->handle = handle;
	record->done.wait(lock, [&] { return record->id > 0; });
	insert_record(record);
	return record->id;
}

status_t resume_thread(thread_id id)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	if (record == nullptr || record->ended)
		return B_BAD_THREAD_ID;
	if (!record->spawned || record->resumed)
		return B_BAD_THREAD_STATE;
	record->resumed = true;
	record->wake.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id id, status_t* exitValue)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	ThreadRecord* self = current_record();
	if (record.get() == self)
		return B_DONT_DO_THAT;
	if (self != nullptr && self->killed)
		return B_INTERRUPTED;
	// As on the platform, waiting for a thread that was never resumed starts it.
	if (record->spawned && !record->resumed) {
		record->resumed = true;
		record->wake.notify_all();
	}
	status_t status = block_until(lock, record->done, B_INFINITE_TIMEOUT, B_THREAD_WAITING,
		[&] { return record->ended; });
	if (status != B_OK)
		return status;
	if (exitValue != nullptr)
		*exitValue = record->exitValue;
	bool join = claim(record);
	lock.unlock();
	if (join)
		pthread_join(record->handle, nullptr);
	return B_OK;
}

status_t kill_thread(thread_id id)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	record->killed = true;
	if (record->blockedOn != nullptr)
		record->blockedOn->notify_all();
	wake_sleeper(*record);
	if (record.get() == current_record())
		return B_OK;
	// Not interruptible: the caller frees what the thread uses once this returns.
	record->done.wait(lock, [&] { return record->ended; });
	bool join = claim(record);
	lock.unlock();
	if (join)
		pthread_join(record->handle, nullptr);
	return B_OK;
}

thread_id find_thread(const char* name)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	ThreadRecord* self = register_current();
	if (name == nullptr)
		return self->id;
	for (auto& entry : table().threads) {
		if (!entry.second->ended && entry.second->name == name)
			return entry.first;
	}
	return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	if (record == nullptr || record->ended)
		return B_BAD_THREAD_ID;
	info->thread = record->id;
	info->team = getpid();
	snprintf(info->name, sizeof(info->name), "%s", record->name.c_str());
	info->state = record->state;
	info->priority = record->priority;
	return B_OK;
}

status_t rename_thread(thread_id id, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	if (record == nullptr || record->ended)
		return B_BAD_THREAD_ID;
	record->name = cut_name(name, B_OS_NAME_LENGTH - 1);
	set_system_name(record->handle, record->name);
	return B_OK;
}

bool thread_is_killed(thread_id id)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<ThreadRecord> record = find_record(id);
	return record != nullptr && record->killed;
}

bool current_thread_killed(void)
{
	ThreadRecord* self = current_record();
	if (self == nullptr)
		return false;
	std::unique_lock<std::mutex> lock = lock_kernel();
	return self->killed;
}
