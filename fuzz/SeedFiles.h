// Writes a seed corpus into a directory, a file a seed: seed-0, seed-1 and on.
#ifndef SEED_FILES_H
#define SEED_FILES_H

#include <cstdio>
#include <string>
#include <vector>

// The directory the seeds go to, the program's one argument; NULL, with the usage on
// stderr, when the arguments are not that.
inline const char*
seed_directory(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
		return NULL;
	}
	return argv[1];
}

// False, with the reason on stderr, when a seed could not be written. Bytes is any
// contiguous container of bytes (a string, a vector of unsigned char).
template<typename Bytes>
bool
write_seeds(const char* directory, const std::vector<Bytes>& seeds)
{
	for (size_t i = 0; i < seeds.size(); i++) {
		std::string path = std::string(directory) + "/seed-" + std::to_string(i);
		FILE* file = fopen(path.c_str(), "wb");
		bool ok = file != NULL
			&& fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size();
		if (file != NULL && fclose(file) != 0)
			ok = false;
		if (!ok) {
			perror(directory);
			return false;
		}
	}
	return true;
}

#endif
