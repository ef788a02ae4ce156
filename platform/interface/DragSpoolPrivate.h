/* Where a dragged message waits for its drop. The desktop's selection transfer can hand the
   drop target nothing (seen with Xvfb), so the sender also leaves the bytes in a private
   spool of the user's, under a random token that travels in the list of offered formats.
   Sender and receiver find the spool through the same function, so they always agree. */
#ifndef _DRAG_SPOOL_PRIVATE_H
#define _DRAG_SPOOL_PRIVATE_H

#include <SupportDefs.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace BPrivate {

// "morphodrome-drags" in $XDG_RUNTIME_DIR, or in /tmp/morphodrome-<uid> when that is unset,
// made when missing. B_OK only when both directories pass CheckPrivateDirectory; otherwise
// the spool is not to be used and *why says which directory failed and how.
status_t DragSpoolDirectory(std::string* directory, std::string* why);

// A directory that the user owner alone can reach: a real directory (not a link to one),
// owned by owner, mode 0700. Otherwise B_NOT_ALLOWED (B_ENTRY_NOT_FOUND when missing) and
// the reason in *why.
status_t CheckPrivateDirectory(const std::string& path, uid_t owner, std::string* why);

// A token is 32 lower-case hexadecimal digits; anything else names no spooled file.
bool IsDragToken(const std::string& token);

// Writes the bytes into the spool as a new file under a fresh token.
status_t SpoolDrag(const void* bytes, size_t size, std::string* token, std::string* why);
// Takes the bytes of the token out of the spool: only the user's own regular file of at
// most maxSize bytes, read without blocking, and removed once read.
status_t UnspoolDrag(const std::string& token, size_t maxSize, std::vector<char>* bytes,
	std::string* why);
// Removes the token's file if it is still there.
void DiscardSpooledDrag(const std::string& token);

}

#endif
