/*
 * Tests a file lock that belongs to one opening of the file, not to the process: descriptors from
 * separate open calls conflict even within one process. The try-lock answers at once, with B_BUSY
 * when another opening holds the lock, while the waiting form blocks until it is free. No test
 * unlocks explicitly; a lock ends when its descriptor is closed or its process exits. The tests
 * with two processes use pipes and waitpid to fix who holds the lock at each check.
 */
#include <NodeLock.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

class NodeLockTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(dir.Path().empty());
		file = dir / "settings";
	}

	int Open() { return open(file.c_str(), O_RDWR | O_CREAT, 0666); }

	TempDir dir;
	std::string file;
};

}  // namespace

TEST_F(NodeLockTest, SecondOpeningInTheSameProcessIsBusy)
{
	int first = Open();
	int second = Open();
	ASSERT_GE(first, 0);
	ASSERT_GE(second, 0);
	ASSERT_EQ(B_OK, _klock_node_(first));
	EXPECT_EQ(B_BUSY, _klock_node_(second));
	// Locking the opening that holds it again is no conflict.
	EXPECT_EQ(B_OK, _klock_node_(first));

	// Closing is the release: the opening refused a moment ago now succeeds, and a third one being
	// busy shows that it really holds the lock.
	close(first);
	EXPECT_EQ(B_OK, _klock_node_(second));
	int third = Open();
	ASSERT_GE(third, 0);
	EXPECT_EQ(B_BUSY, _klock_node_(third));
	close(second);
	close(third);
}

TEST_F(NodeLockTest, BadDescriptor)
{
	EXPECT_EQ(B_FILE_ERROR, _klock_node_(-1));
	int fd = Open();
	ASSERT_GE(fd, 0);
	close(fd);
	EXPECT_EQ(B_FILE_ERROR, _klock_node_(fd));
}

TEST_F(NodeLockTest, AnotherProcessIsKeptOut)
{
	int fd = Open();
	ASSERT_GE(fd, 0);
	ASSERT_EQ(B_OK, _klock_node_(fd));

	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The inherited fd shares the parent's opening, so locking it again would be no conflict;
		// the child needs an opening of its own.
		int own = Open();
		_exit(own >= 0 && _klock_node_(own) == B_BUSY ? 0 : 1);
	}
	int status;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(0, WEXITSTATUS(status)) << "the child got the lock";
	close(fd);
}

TEST_F(NodeLockTest, LockOfAnotherProcessEndsWithIt)
{
	int ready[2];
	int release[2];
	ASSERT_EQ(0, pipe(ready));
	ASSERT_EQ(0, pipe(release));
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		int own = Open();
		char result = own >= 0 && _klock_node_(own) == B_OK ? 'y' : 'n';
		// This byte tells the parent that the attempt is over. The read after it keeps the child
		// alive, and so the lock held, until the parent has seen B_BUSY.
		if (write(ready[1], &result, 1) != 1)
			_exit(2);
		char go;
		if (read(release[0], &go, 1) != 1)
			_exit(3);
		// Ending the process closes the descriptor.
		_exit(0);
	}
	char result = 0;
	ASSERT_EQ(1, read(ready[0], &result, 1));
	ASSERT_EQ('y', result);

	int fd = Open();
	ASSERT_GE(fd, 0);
	EXPECT_EQ(B_BUSY, _klock_node_(fd));

	ASSERT_EQ(1, write(release[1], "g", 1));
	int status;
	// Reaping the child first makes sure its descriptor is closed before the lock is tried again.
	ASSERT_EQ(child, waitpid(child, &status, 0));
	EXPECT_EQ(0, WEXITSTATUS(status));
	EXPECT_EQ(B_OK, _klock_node_(fd));
	close(fd);
	for (int p : {ready[0], ready[1], release[0], release[1]})
		close(p);
}

// A waiting lock returns once the holder lets go, never while it holds on, and the lock is
// then the waiter's.
TEST_F(NodeLockTest, WaitingTakesTheLockWhenItsHolderLetsGo)
{
	int fd = Open();
	ASSERT_GE(fd, 0);
	ASSERT_EQ(B_OK, _klock_node_(fd));
	int taken[2];
	int release[2];
	ASSERT_EQ(0, pipe(taken));
	ASSERT_EQ(0, pipe(release));
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The parent's opening, and with it its lock, is the parent's alone.
		close(fd);
		int own = Open();
		char result = own >= 0 && lock_node_waiting(own) == B_OK ? 'y' : 'n';
		if (write(taken[1], &result, 1) != 1)
			_exit(2);
		char go;
		_exit(read(release[0], &go, 1) == 1 ? 0 : 3);
	}
	// Whenever the child got to its wait, it cannot have the lock yet.
	struct pollfd early = {taken[0], POLLIN, 0};
	// Zero means that 100 ms passed without a byte. A child slow to start gives zero too, so
	// timing cannot make this fail wrongly.
	EXPECT_EQ(0, poll(&early, 1, 100));

	// The opening ends only when both processes have closed their copies, which is why the child
	// drops its own before waiting.
	close(fd);
	char result = 0;
	ASSERT_EQ(1, read(taken[0], &result, 1));
	EXPECT_EQ('y', result);
	int again = Open();
	ASSERT_GE(again, 0);
	EXPECT_EQ(B_BUSY, _klock_node_(again));

	ASSERT_EQ(1, write(release[1], "g", 1));
	int status;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	EXPECT_EQ(0, WEXITSTATUS(status));
	EXPECT_EQ(B_OK, lock_node_waiting(again));
	close(again);
	for (int p : {taken[0], taken[1], release[0], release[1]})
		close(p);
}
