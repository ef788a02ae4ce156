#ifndef PNG_WRITER_H
#define PNG_WRITER_H

#include <GraphicsDefs.h>

#include <string>
#include <vector>

// An 8-bit indexed image, row after row, width bytes each.
struct IndexedImage {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> pixels;
};

// Writes the image as a palette PNG with the colour map's 256 colours, to the file at path or,
// for "-", to standard output (which it closes); false (with a reason in *error) when it
// cannot be written.
bool write_indexed_png(const char* path, const IndexedImage& image, const color_map& colors,
	std::string* error);

#endif
