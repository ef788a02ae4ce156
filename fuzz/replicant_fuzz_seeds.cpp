// Writes the seed corpus of the replicant fuzzer: clock archives as the view writes them,
// with the variations a host meets (other sizes, flags, colours, missing fields).
#include <Message.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The same rectangle goes in as both "_frame" and "bounds", so the two agree in every seed built
// here.
BMessage clock_archive(BRect bounds, const char* color, bool options, bool army, bool date)
{
	BMessage archive;
	archive.AddString("class", "MorphodromeView");
	archive.AddString("_name", "Morphodrome");
	archive.AddRect("_frame", bounds);
	archive.AddInt32("_resize_mode", 0);
	archive.AddInt32("_flags", 0x20000000);
	archive.AddString("add_on", "application/x-vnd.korvane-Morphodrome");
	archive.AddRect("bounds", bounds);
	archive.AddString("wColor", color);
	archive.AddBool("optionWindow", options);
	archive.AddBool("armyFlag", army);
	archive.AddBool("ButtonOneShowsDate", date);
	return archive;
}

// The index becomes the file's name, and the caller has already advanced it, so a message that
// does not flatten leaves a gap in the numbers.
void write(const char* directory, int index, const BMessage& message)
{
	std::vector<char> bytes(message.FlattenedSize());
	if (message.Flatten(bytes.data(), bytes.size()) != B_OK)
		return;
	std::string path = std::string(directory) + "/seed-" + std::to_string(index);
	if (FILE* file = fopen(path.c_str(), "wb")) {
		fwrite(bytes.data(), 1, bytes.size(), file);
		fclose(file);
	}
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: replicant_fuzz_seeds DIRECTORY\n");
		return 2;
	}
	int index = 0;
	write(argv[1], index++, clock_archive(BRect(0, 0, 224, 64), "Blue", false, true, true));
	// Sizes far from the usual 224 by 64: a tiny square here, a very wide and flat frame next.
	write(argv[1], index++, clock_archive(BRect(0, 0, 7, 7), "No Such Colour", true, false, false));
	write(argv[1], index++, clock_archive(BRect(0, 0, 4095, 9), "White", false, false, true));

	BMessage noColor = clock_archive(BRect(0, 0, 224, 64), "", false, false, false);
	// Takes the field out entirely, which is a different case from a colour that is present but
	// empty.
	noColor.RemoveName("wColor");
	write(argv[1], index++, noColor);

	BMessage other = clock_archive(BRect(0, 0, 224, 64), "Red", false, false, false);
	// Removed first because AddString appends: with both items present, a lookup of "class" would
	// still find "MorphodromeView" at index 0.
	other.RemoveName("class");
	other.AddString("class", "BView");
	write(argv[1], index++, other);
	return 0;
}
