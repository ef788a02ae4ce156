// The toolkit's end, bounded: an end that returns lets the program go on; one that hangs
// ends the process with the status given, its buffered output written.
#include "BoundedEndPrivate.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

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
		// The child's body counts one failure when the end returns: status 1.
		{"an end that returns", false, 1, "ended\nafter\n"},
		{"an end that hangs", true, 0, "ended\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ChildProcess child([&] {
			BPrivate::EndWithin([&] {
				// Into the pipe stdio buffers it: only a flush writes it.
				printf("ended\n");
				while (test.hangs)
					pause();
			}, 200000, 0);
			printf("after\n");
			return 1;
		});
		child.Wait();
		EXPECT_EQ(child.Status(), test.status);
		EXPECT_EQ(child.Output(), test.output);
	}
}
