// The toolkit's end, bounded: an end that returns lets the program go on; one that hangs
// ends the process with the status given, its buffered output written.
#include "BoundedEndPrivate.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

TEST(EndWithin, AnEndThatHangsEndsTheProcessWithItsOutput)
{
	struct Case {
		const char* what;
		bool hangs;
		int status;
		std::string output;
	} cases[] = {
		{"an end that returns", false, 3, "ended\nafter\n"},
		{"an end that hangs", true, 0, "ended\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		int out[2];
		ASSERT_EQ(pipe(out), 0);
		fflush(stdout);
		fflush(stderr);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			dup2(out[1], STDOUT_FILENO);
			close(out[0]);
			close(out[1]);
			BPrivate::EndWithin([&] {
				// Into the pipe stdio buffers it: only a flush writes it.
				printf("ended\n");
				while (test.hangs)
					pause();
			}, 200000, 0);
			printf("after\n");
			fflush(stdout);
			_exit(3);
		}
		close(out[1]);
		std::string output;
		char buffer[64];
		ssize_t got;
		while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
			output.append(buffer, got);
		close(out[0]);
		int status = -1;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), test.status);
		EXPECT_EQ(output, test.output);
	}
}
