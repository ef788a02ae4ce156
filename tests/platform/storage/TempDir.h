/*
 * Creates a uniquely named scratch directory and deletes its tree on destruction; an empty Path()
 * means creation failed, so tests check it first.
 */
#ifndef STORAGE_TEST_TEMP_DIR_H
#define STORAGE_TEST_TEMP_DIR_H

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// A directory made for one test and removed with everything in it afterwards.
class TempDir {
public:
	TempDir()
	{
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base != NULL && base[0] == '/' ? base : "/tmp")
			+ "/storagetestXXXXXX";
		fPath = pattern;
		if (mkdtemp(fPath.data()) == NULL)
			fPath.clear();
	}

	~TempDir()
	{
		// FTW_DEPTH visits contents before their directory, which must be empty to be removed;
		// FTW_PHYS does not follow links.
		if (!fPath.empty())
			nftw(fPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
	}

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
	static int Remove(const char* path, const struct stat*, int, struct FTW*)
	{
		::remove(path);
		return 0;
	}

	std::string fPath;
};

#endif
