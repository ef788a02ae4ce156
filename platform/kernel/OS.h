/* Kernel services: semaphores, threads, time. Usable from C and C++. */
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_OS_NAME_LENGTH 32
#define B_INFINITE_TIMEOUT ((bigtime_t)0x7fffffffffffffffLL)

enum {
	B_CAN_INTERRUPT = 0x01,
	B_TIMEOUT = 0x08,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10
};

typedef int32 sem_id;
typedef int32 thread_id;
typedef int32 team_id;
typedef int32 image_id;

enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

#ifdef __cplusplus
extern "C" {
#endif

/* Semaphores. An unknown or deleted id fails with B_BAD_SEM_ID. Deleting a semaphore wakes
   every waiter at once; their acquires fail with B_BAD_SEM_ID. */
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
/* flags B_RELATIVE_TIMEOUT: give up after 'timeout' microseconds with B_TIMED_OUT
   (B_WOULD_BLOCK for a zero timeout that cannot be met at once). */
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
/* With threads waiting the count is negative: minus what they wait for. */
status_t get_sem_count(sem_id sem, int32* count);

typedef struct {
	sem_id sem;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	int32 count;
} sem_info;

status_t get_sem_info(sem_id sem, sem_info* info);

/* Threads. */
typedef status_t (*thread_func)(void* data);

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

/* The new thread is suspended until resume_thread. Thread ids are the kernel's thread ids
   (the main thread's is the process id). Priorities are recorded; one below
   B_NORMAL_PRIORITY also raises the thread's nice value (B_LOW_PRIORITY: 5), higher ones
   change nothing. */
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
/* Resumes a thread not yet resumed. The first wait (or kill) collects the thread; later
   ones fail with B_BAD_THREAD_ID. Waiting for oneself gives B_DONT_DO_THAT. */
status_t wait_for_thread(thread_id thread, status_t* exitValue);
/* Linux cannot stop a thread from outside without leaving its locks and memory in an
   unknown state, so kill_thread asks instead: from then on every blocking call of this
   layer on that thread (acquire_sem, acquire_sem_etc, snooze, a looper's Lock) returns
   B_INTERRUPTED at once, so its loop leaves at the next such call. kill_thread then waits
   for the thread to end, unless the caller is that thread itself. A thread killed before
   it was resumed never runs its function. */
status_t kill_thread(thread_id thread);
/* NULL names the calling thread; threads not made by spawn_thread get an id too. */
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t rename_thread(thread_id thread, const char* name);

/* Time in microseconds. */
status_t snooze(bigtime_t microseconds);
/* Sleeps until system_time() reaches time: ticks paced this way do not drift by what each
   wait overshoots. B_SYSTEM_TIMEBASE is the only timebase. Interrupted as snooze is. */
#define B_SYSTEM_TIMEBASE 0
status_t snooze_until(bigtime_t time, int timebase);
bigtime_t system_time(void);
/* The wall clock, in microseconds since 1970. */
bigtime_t real_time_clock_usecs(void);

#ifdef __cplusplus
}
#endif

#endif
