// Writes valid messages into the directory given as the argument, one file each.
#include "SeedFiles.h"

#include <Message.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a corpus of flattened messages in memory, some through BMessage and some as literal
// bytes, then proves that each one unflattens before handing the whole list to write_seeds.
// Nothing is passed on for writing if one seed is refused. The exit status is 2 without a usable
// directory, 1 for a refused seed or failed write, else 0.
std::vector<unsigned char> flatten(const BMessage& message)
{
	std::vector<unsigned char> bytes(message.FlattenedSize());
	message.Flatten(reinterpret_cast<char*>(bytes.data()), bytes.size());
	return bytes;
}

}	// namespace

int main(int argc, char** argv)
{
	const char* directory = seed_directory(argc, argv);
	if (directory == NULL)
		return 2;
	std::vector<std::vector<unsigned char>> seeds;

	BMessage settings('sett');
	settings.AddString("numColor", "Cornflower Blue");
	settings.AddBool("armytime", true);
	settings.AddBool("ButtonOneShowsDate", false);
	settings.AddRect("Morphodrome", BRect(100, 80, 324, 144));
	seeds.push_back(flatten(settings));

	BMessage all('ALL!');
	all.AddInt8("i8", -3);
	all.AddInt16("i16", 300);
	// Adding under a name already used appends an item, so "i32" becomes one field with two
	// values; 70000 also needs more than 16 bits.
	all.AddInt32("i32", 70000);
	all.AddInt32("i32", -1);
	all.AddInt64("i64", 1LL << 40);
	all.AddFloat("f", 1.5f);
	all.AddDouble("d", 2.25);
	all.AddPoint("p", BPoint(3, 4));
	all.AddString("s", "");
	all.AddString("s", "two");
	unsigned char raw[] = { 1, 2, 3 };
	all.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	// The name is not valid UTF-8: the byte 0xe9 is followed by a plain "t".
	all.AddData("\xe9t\xe9", B_RAW_TYPE, raw, 2);
	all.AddMessage("child", &settings);
	BMessage empty;
	all.AddMessage("child", &empty);
	seeds.push_back(flatten(all));
	seeds.push_back(flatten(empty));

	// Values as other writers store them: sizes that are not their type's, strings without NUL.
	BMessage odd('odd ');
	// The items below take 2 or 4 bytes of this array, and a nonzero byte comes second, so reading
	// only the first byte as a bool gives false.
	unsigned char wide[4] = { 0, 1, 0, 0 };
	odd.AddData("armytime", B_BOOL_TYPE, wide, 2);
	odd.AddData("flag", B_BOOL_TYPE, wide, 4);
	odd.AddData("Morphodrome", B_RECT_TYPE, wide, 4);
	odd.AddData("numColor", B_STRING_TYPE, raw, sizeof(raw), false);
	seeds.push_back(flatten(odd));

	// Three levels deep: this message holds "inner", whose "child" items are messages again.
	BMessage outer('nest');
	outer.AddMessage("inner", &all);
	seeds.push_back(flatten(outer));

	// BeOS R5 messages: with 4-byte sizes, with one-byte sizes, and from a big-endian writer.
	seeds.push_back({ 0x31, 0x42, 0x4f, 0x46, 0x62, 0x62, 0x63, 0x98, 0x34, 0x00, 0x00, 0x00,
		0x64, 0x63, 0x62, 0x61, 0x01, 0x09, 0x52, 0x54, 0x53, 0x43, 0x08, 0x00, 0x00, 0x00,
		0x04, 0x6e, 0x61, 0x6d, 0x65, 0x03, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00, 0x0d,
		0x4c, 0x4f, 0x4f, 0x42, 0x01, 0x00, 0x00, 0x00, 0x01, 0x62, 0x01, 0x00 });
	seeds.push_back({ 0x31, 0x42, 0x4f, 0x46, 0x62, 0x62, 0x63, 0x92, 0x2e, 0x00, 0x00, 0x00,
		0x64, 0x63, 0x62, 0x61, 0x01, 0x0b, 0x52, 0x54, 0x53, 0x43, 0x08, 0x04, 0x6e, 0x61,
		0x6d, 0x65, 0x03, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00, 0x0f, 0x4c, 0x4f, 0x4f,
		0x42, 0x01, 0x01, 0x62, 0x01, 0x00 });
	seeds.push_back({ 0x46, 0x4f, 0x42, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3c,
		0x61, 0x62, 0x63, 0x64, 0x01, 0x05, 0x4c, 0x4f, 0x4e, 0x47, 0x00, 0x00, 0x00, 0x02,
		0x00, 0x00, 0x00, 0x08, 0x01, 0x6e, 0x00, 0x00, 0x00, 0x07, 0xff, 0xff, 0xff, 0xfe,
		0x09, 0x43, 0x53, 0x54, 0x52, 0x00, 0x00, 0x00, 0x08, 0x01, 0x73, 0x00, 0x00, 0x00,
		0x02, 0x6f, 0x00, 0x00, 0x00, 0x00 });

	// Covers the literal bytes as well as flatten's results. The index printed counts from 0 in
	// push order, so seed 5 is the first of the literal ones.
	for (size_t i = 0; i < seeds.size(); i++) {
		BMessage check;
		if (check.Unflatten(reinterpret_cast<const char*>(seeds[i].data()), seeds[i].size())
				!= B_OK) {
			fprintf(stderr, "seed %zu is not a valid message\n", i);
			return 1;
		}
	}
	return write_seeds(directory, seeds) ? 0 : 1;
}
