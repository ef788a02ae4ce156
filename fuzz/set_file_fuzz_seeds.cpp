// Writes the seed corpus of the set file fuzzer into the directory given as the argument:
// set files as saves leave them, whole or cut short at each step, and as other writers or
// damage leave them. Copies come with their checksum and, to be mutated, with 0 in its
// place, which the fuzzer fills in.
#include "SeedFiles.h"
#include "SetJournal.h"

#include <Message.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string
content_of(const BMessage& message)
{
	std::string bytes(sizeof(int32) + message.FlattenedSize(), '\0');
	int32 size = bytes.size() - sizeof(int32);
	memcpy(bytes.data(), &size, sizeof(size));
	message.Flatten(bytes.data() + sizeof(size), size);
	return bytes;
}

std::string
size_field(int32 size)
{
	return std::string(reinterpret_cast<const char*>(&size), sizeof(size));
}

// What a save cut short after its trailer leaves: the old head, zeros up to the copy's
// place past both ends, the copy and its trailer.
std::string
with_copy(const std::string& head, const std::string& copy, bool checksum)
{
	size_t at = std::max(head.size(), copy.size());
	JournalTrailer trailer = make_trailer(copy.data(), copy.size(), at);
	if (!checksum)
		trailer.checksum = 0;
	std::string bytes = head;
	bytes.resize(at, '\0');
	return bytes + copy + std::string(reinterpret_cast<const char*>(&trailer), sizeof(trailer));
}

}	// namespace

int
main(int argc, char** argv)
{
	const char* directory = seed_directory(argc, argv);
	if (directory == NULL)
		return 2;

	BMessage settings;
	settings.AddString("numColor", "Cornflower Blue");
	settings.AddBool("armytime", true);
	settings.AddRect("Morphodrome", BRect(100, 80, 324, 144));
	BMessage other;
	other.AddInt32("count", 7);
	other.AddInt64("big", 1LL << 40);
	other.AddFloat("level", 0.5f);
	other.AddPoint("at", BPoint(3, 4));
	other.AddData("blob", B_RAW_TYPE, "\0\1\2", 3);
	other.AddMessage("inner", &settings);
	std::string old = content_of(settings);
	std::string next = content_of(other);

	std::vector<std::string> seeds;
	seeds.push_back("");
	seeds.push_back(old.substr(0, 3));
	seeds.push_back(old);
	seeds.push_back(content_of(BMessage()));
	// Bytes after the content, as earlier builds left them from a longer one.
	seeds.push_back(next + "left over");
	seeds.push_back(size_field(-1) + old.substr(4));
	seeds.push_back(size_field(old.size()) + old.substr(4));
	seeds.push_back(size_field(6) + "damage");
	// Saves cut short: copy complete (head untouched, half rewritten, rewritten), copy
	// without its trailer, copy cut short.
	for (bool checksum : {true, false}) {
		std::string whole = with_copy(old, next, checksum);
		seeds.push_back(whole);
		std::string half = whole;
		std::copy(next.begin(), next.begin() + next.size() / 2, half.begin());
		seeds.push_back(half);
		std::string rewritten = whole;
		std::copy(next.begin(), next.end(), rewritten.begin());
		seeds.push_back(rewritten);
		// A shorter content saved over a longer one.
		seeds.push_back(with_copy(next, old, checksum));
	}
	std::string noTrailer = with_copy(old, next, true);
	seeds.push_back(noTrailer.substr(0, noTrailer.size() - sizeof(JournalTrailer)));
	seeds.push_back(noTrailer.substr(0, noTrailer.size() - sizeof(JournalTrailer) / 2));
	// A copy whose message is damaged.
	seeds.push_back(with_copy(old, size_field(6) + "damage", false));

	return write_seeds(directory, seeds) ? 0 : 1;
}
