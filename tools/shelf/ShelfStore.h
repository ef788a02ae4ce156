/* Where the shelf keeps its replicants between runs: one file per replicant, holding the
   view's flattened archive, and the window's frame in the file "window", in
   $XDG_CONFIG_HOME/morphodrome-shelf (~/.config when unset); the desktop's in
   morphodrome-desktop beside it. */
#ifndef SHELF_STORE_H
#define SHELF_STORE_H

#include <Rect.h>
#include <SupportDefs.h>

#include <map>
#include <string>
#include <vector>

class BMessage;

class ShelfStore {
public:
	// directory empty: the user's settings directory + "/morphodrome-shelf", or
	// "/morphodrome-desktop" for the desktop.
	explicit ShelfStore(std::string directory = std::string(), bool desktop = false);

	const std::string& Directory() const { return fDirectory; }

	// The stored replicants' files, oldest first.
	std::vector<std::string> List() const;
	// Reads one file: only a regular file (never waiting on anything else) no larger than
	// the loader takes. Otherwise a failure with *why saying what the file is.
	status_t Read(const std::string& path, std::vector<char>* bytes, std::string* why) const;
	// Writes the archive over path, or as a new file when path is empty (and sets it).
	status_t Write(const BMessage& archive, std::string* path);
	// At quit: writes the archive over path only when it differs from what this store last
	// wrote there, or when the file holds no archive any more; otherwise the file stays as
	// it is, which another program may have changed meanwhile.
	status_t WriteAtQuit(const BMessage& archive, std::string* path);
	// Forgets a stored replicant.
	status_t Remove(const std::string& path);

	// The window's frame of the last run: B_OK only for a frame a window can take.
	status_t ReadWindowFrame(BRect* frame) const;
	status_t WriteWindowFrame(BRect frame);
	// At quit, into the file as it is by then: the frame now when it differs from loaded
	// (the frame read at start, or the window's first one without it) or the file holds no
	// usable frame, the file's otherwise; whatever else the file holds stays. A file that
	// holds no window's message is written as WriteWindowFrame writes it.
	status_t WriteWindowFrameAtQuit(BRect loaded, BRect now);

private:
	status_t _WriteFile(const std::string& path, const BMessage& message, bool replace);
	status_t _ReadWindowMessage(BMessage* message) const;

	std::string fDirectory;
	uint32 fNext;
	// What this store last wrote to each replicant's file.
	std::map<std::string, std::vector<char>> fWritten;
};

#endif
