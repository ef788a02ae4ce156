/* Where the shelf keeps its replicants between runs: one file per replicant, holding the
   view's flattened archive, in $XDG_CONFIG_HOME/morphodrome-shelf (~/.config when unset). */
#ifndef SHELF_STORE_H
#define SHELF_STORE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMessage;

class ShelfStore {
public:
	// directory empty: the user's settings directory + "/morphodrome-shelf".
	explicit ShelfStore(std::string directory = std::string());

	const std::string& Directory() const { return fDirectory; }

	// The stored files, oldest first.
	std::vector<std::string> List() const;
	// Reads one file, refusing anything larger than the loader takes.
	status_t Read(const std::string& path, std::vector<char>* bytes) const;
	// Writes the archive as a new file (or over path when given) and returns its path.
	status_t Write(const BMessage& archive, std::string* path);

private:
	std::string fDirectory;
	uint32 fNext;
};

#endif
