// Counting semaphores. Waiters queue in arrival order and counts are handed to them on
// release, so a thread that releases and at once acquires again (the clock's loop) cannot
// starve the others.
#include <OS.h>

#include "KernelPrivate.h"

#include <stdio.h>
#include <unistd.h>

#include <list>
#include <map>

using namespace BKernelPrivate;

namespace {

struct Waiter {
	int32 count;
	bool granted = false;
	std::condition_variable cv;
};

struct Semaphore {
	sem_id id;
	std::string name;
	int64 count;
	bool deleted = false;
	std::list<Waiter*> queue;
};

struct SemTable {
	std::map<sem_id, std::shared_ptr<Semaphore>> sems;
	// Ids only grow, so a stale id never names a newer semaphore.
	sem_id next = 1;
	uint32 forks = 0;
};

// kernel_lock held.
SemTable& table()
{
	// Never destroyed: threads may still use semaphores while the process exits.
	static SemTable* sTable = new SemTable;
	// A forked child has only the forking thread; waiters of the others are gone.
	if (forked_since(sTable->forks)) {
		for (auto& entry : sTable->sems)
			entry.second->queue.clear();
	}
	return *sTable;
}

std::shared_ptr<Semaphore> find_sem(sem_id id)
{
	SemTable& t = table();
	auto it = t.sems.find(id);
	return it == t.sems.end() ? nullptr : it->second;
}

// Hands the count to queued waiters, first come first served.
void grant(Semaphore& sem)
{
	while (!sem.queue.empty() && sem.queue.front()->count <= sem.count) {
		Waiter* w = sem.queue.front();
		sem.queue.pop_front();
		sem.count -= w->count;
		w->granted = true;
		w->cv.notify_one();
	}
}

// As on the platform: with waiters the count goes negative by what they ask for.
int32 visible_count(const Semaphore& sem)
{
	int64 value = sem.count;
	for (const Waiter* w : sem.queue)
		value -= w->count;
	return value < INT32_MIN ? INT32_MIN : (int32)value;
}

}  // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->name = name != nullptr ? name : "";
	if (sem->name.size() >= B_OS_NAME_LENGTH)
		sem->name.resize(B_OS_NAME_LENGTH - 1);
	sem->count = count;

	std::unique_lock<std::mutex> lock = lock_kernel();
	SemTable& t = table();
	if (t.next <= 0)
		return B_NO_MORE_SEMS;
	sem->id = t.next;
	t.next = t.next == INT32_MAX ? -1 : t.next + 1;
	t.sems.emplace(sem->id, sem);
	return sem->id;
}

status_t delete_sem(sem_id id)
{
	std::unique_lock<std::mutex> lock = lock_kernel();
	SemTable& t = table();
	auto it = t.sems.find(id);
	if (it == t.sems.end())
		return B_BAD_SEM_ID;
	std::shared_ptr<Semaphore> sem = it->second;
	t.sems.erase(it);
	sem->deleted = true;
	for (Waiter* w : sem->queue)
		w->cv.notify_one();
	sem->queue.clear();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	ThreadRecord* self = current_record();
	if (self != nullptr && self->killed)
		return B_INTERRUPTED;
	std::shared_ptr<Semaphore> sem = find_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	if (sem->queue.empty() && sem->count >= count) {
		sem->count -= count;
		return B_OK;
	}

	bigtime_t deadline = B_INFINITE_TIMEOUT;
	if ((flags & B_RELATIVE_TIMEOUT) != 0) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		deadline = deadline_after(timeout);
	} else if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
		if (timeout <= system_time())
			return B_TIMED_OUT;
		deadline = timeout;
	}

	Waiter waiter;
	waiter.count = count;
	auto place = sem->queue.insert(sem->queue.end(), &waiter);
	status_t result = block_until(lock, waiter.cv, deadline, B_THREAD_WAITING,
		[&] { return waiter.granted || sem->deleted; });
	if (waiter.granted)
		return B_OK;
	if (sem->deleted)
		return B_BAD_SEM_ID;
	// Timed out or killed: leave the queue; those behind may now be served.
	sem->queue.erase(place);
	grant(*sem);
	return result;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<Semaphore> sem = find_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	if (sem->count + count > INT32_MAX)
		return B_BAD_VALUE;
	sem->count += count;
	grant(*sem);
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<Semaphore> sem = find_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	*count = visible_count(*sem);
	return B_OK;
}

status_t get_sem_info(sem_id id, sem_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock = lock_kernel();
	std::shared_ptr<Semaphore> sem = find_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	info->sem = id;
	info->team = getpid();
	snprintf(info->name, sizeof(info->name), "%s", sem->name.c_str());
	info->count = visible_count(*sem);
	return B_OK;
}
