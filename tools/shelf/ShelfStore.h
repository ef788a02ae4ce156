/* Where the shelf keeps its replicants between runs: one file per replicant, holding the
   view's flattened archive, and the window's frame in the file "window", in
   $XDG_CONFIG_HOME/morphodrome-shelf (~/.config when unset); the desktop's in
   morphodrome-desktop beside it. */
#ifndef SHELF_STORE_H
#define SHELF_STORE_H

#include <Rect.h>
#include <SupportDefs.h>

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
	// Forgets a stored replicant.
	status_t Remove(const std::string& path);

	// The window's frame of the last run: B_OK only for a frame a window can take.
	status_t ReadWindowFrame(BRect* frame) const;
	status_t WriteWindowFrame(BRect frame);

private:
	status_t _WriteFile(const std::string& path, const BMessage& message, bool replace);

	std::string fDirectory;
	uint32 fNext;
};

#endif
