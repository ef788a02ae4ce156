/* A program of another project, built with pkg-config alone against an installed libprefs:
   it prints one line of its own, and nothing of the clock's. */
#include <libprefs.h>

#include <stdio.h>

int c_client_round_trip(const char* application);

int
main(void)
{
	int failed = c_client_round_trip("x-installed-client");
	if (failed != 0) {
		printf("step %d failed\n", failed);
		return 1;
	}
	puts("round trip done");
	return 0;
}
