#ifndef _ENTRY_H
#define _ENTRY_H

#include <SupportDefs.h>
#include <StorageDefs.h>

#include <string>

class BPath;
class BDirectory;

class BEntry {
public:
	BEntry();
	// traverse false: a symbolic link is the entry itself, not what it points to.
	explicit BEntry(const char* path, bool traverse = false);

	status_t InitCheck() const;
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	bool Exists() const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;
	// buffer holds at least B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	status_t GetPath(BPath* path) const;

private:
	std::string fPath;
	status_t fStatus;
};

#endif
