#include "StoreClaim.h"

#include <Errors.h>
#include <NodeLock.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

StoreClaim::StoreClaim(const std::string& directory)
	: fFile(-1), fStatus(B_NO_INIT)
{
	// Never through a link: the store is the user's own directory.
	fFile = open((directory + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fFile < 0) {
		fStatus = status_from_errno(errno);
		return;
	}
	fStatus = _klock_node_(fFile);
}

StoreClaim::~StoreClaim()
{
	if (fFile >= 0)
		close(fFile);
}
