// Fills a shelf's store with clock replicants for bench/shelf-cpu.sh: COUNT archives of the
// clock as its dragger sends them, laid out side by side in rows without overlapping, and
// the shelf window's frame, large enough to hold them all.
//   shelf_fill DIRECTORY COUNT
#include "ShelfStore.h"

#include <Message.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kColumns = 5;
constexpr float kWidth = 225;
constexpr float kHeight = 65;

}  // namespace

int main(int argc, char** argv)
{
	int count = argc == 3 ? atoi(argv[2]) : -1;
	if (count < 0) {
		fprintf(stderr, "usage: shelf_fill DIRECTORY COUNT\n");
		return 2;
	}
	ShelfStore store(argv[1]);
	for (int i = 0; i < count; i++) {
		float left = (i % kColumns) * kWidth;
		float top = (i / kColumns) * kHeight;
		BMessage archive;
		archive.AddString("class", "MorphodromeView");
		archive.AddString("_name", "Morphodrome");
		archive.AddRect("_frame", BRect(left, top, left + kWidth - 1, top + kHeight - 1));
		archive.AddInt32("_resize_mode", 0);
		archive.AddInt32("_flags", 0x20000000);
		archive.AddString("add_on", "application/x-vnd.korvane-Morphodrome");
		archive.AddRect("bounds", BRect(0, 0, kWidth - 1, kHeight - 1));
		archive.AddString("wColor", "Black");
		archive.AddBool("optionWindow", false);
		archive.AddBool("armyFlag", true);
		archive.AddBool("ButtonOneShowsDate", false);
		std::string file;
		if (store.Write(archive, &file) != B_OK) {
			fprintf(stderr, "shelf_fill: cannot write replicant %d in %s\n", i + 1, argv[1]);
			return 1;
		}
	}
	int rows = (count + kColumns - 1) / kColumns;
	float width = (count < kColumns ? (count > 0 ? count : 1) : kColumns) * kWidth;
	float height = (rows > 0 ? rows : 1) * kHeight;
	if (store.WriteWindowFrame(BRect(0, 0, width - 1, height - 1)) != B_OK) {
		fprintf(stderr, "shelf_fill: cannot write the window's frame in %s\n", argv[1]);
		return 1;
	}
	return 0;
}
