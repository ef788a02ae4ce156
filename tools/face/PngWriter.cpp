/*
 * Encodes an IndexedImage with libpng and hands failures back as text. A named file and standard
 * output share one path: once open, the stream is written row by row and closed on success and on
 * failure alike.
 */
#include "PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

bool write_indexed_png(const char* path, const IndexedImage& image, const color_map& colors,
	std::string* error)
{
	const bool toOutput = strcmp(path, "-") == 0;
	const std::string name = toOutput ? "standard output" : path;
	FILE* file = toOutput ? stdout : fopen(path, "wb");
	if (file == NULL) {
		*error = name + ": " + strerror(errno);
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png != NULL ? png_create_info_struct(png) : NULL;
	if (png == NULL || info == NULL) {
		png_destroy_write_struct(&png, &info);
		fclose(file);
		*error = "out of memory";
		return false;
	}
	// libpng reports an error by jumping back here, so this must stand before the first call that
	// writes; the branch then frees the structures and closes the file.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		fclose(file);
		*error = name + ": cannot write the image";
		return false;
	}

	png_init_io(png, file);
	png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_color palette[256];
	for (int32 i = 0; i < 256; i++) {
		palette[i].red = colors.color_list[i].red;
		palette[i].green = colors.color_list[i].green;
		palette[i].blue = colors.color_list[i].blue;
	}
	png_set_PLTE(png, info, palette, 256);
	png_write_info(png, info);
	for (int32 y = 0; y < image.height; y++)
		png_write_row(png, image.pixels.data() + (size_t)y * image.width);
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	// Buffered bytes may reach the disk only now, so a full disk can first show here.
	if (fclose(file) != 0) {
		*error = name + ": " + strerror(errno);
		return false;
	}
	return true;
}
