#ifndef _PATH_H
#define _PATH_H

#include <SupportDefs.h>
#include <StorageDefs.h>

#include <string>

class BPath {
public:
	BPath();
	// normalize is accepted for the platform's signature; paths are kept as given.
	explicit BPath(const char* path, const char* leaf = NULL, bool normalize = false);
	BPath(const BPath& other) = default;
	BPath& operator=(const BPath& other) = default;

	status_t InitCheck() const;
	status_t SetTo(const char* path, const char* leaf = NULL, bool normalize = false);
	void Unset();
	// Adds "/" and the component; no normalisation.
	status_t Append(const char* path, bool normalize = false);

	const char* Path() const;
	const char* Leaf() const;

private:
	std::string fPath;
	status_t fStatus;
};

#endif
