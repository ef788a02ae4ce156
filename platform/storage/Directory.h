/*
 * Declares a directory listing that owns an open stream and yields one entry per call.
 */
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <SupportDefs.h>

#include <string>

class BEntry;
struct __dirstream;

class BDirectory {
public:
	BDirectory();
	explicit BDirectory(const char* path);
	explicit BDirectory(const BEntry* entry);
	~BDirectory();
	// A copy would share fDir, and both destructors would close the same stream.
	BDirectory(const BDirectory&) = delete;
	BDirectory& operator=(const BDirectory&) = delete;

	status_t InitCheck() const;
	status_t SetTo(const char* path);
	void Unset();

	// Entries other than "." and ".."; B_ENTRY_NOT_FOUND at the end.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t Rewind();

private:
	std::string fPath;
	struct __dirstream* fDir;
	status_t fStatus;
};

#endif
