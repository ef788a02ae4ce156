// morphodrome-icon: draws the application icon as SVG from the clock's own glyphs: a steady
// "12", white on a black tile, as the clock shows it by default.
//   morphodrome-icon OUTPUT.svg              the scalable drawing, in face pixels
//   morphodrome-icon --pixels N OUTPUT.svg   the drawing for N x N pixels (16, 24 or 32)
// At those sizes the scalable drawing would blur the strokes into grey and the digits into
// each other, so there each icon pixel is a block of face pixels on its own grid, and the
// digits are set a whole number of pixels apart.
#include "ShrunkDigits.h"

#include <ClockFace.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char kDigits[] = "12";
const char kColor[] = "Black";
// A grey rim keeps the tile apart from a dark panel.
const char kRim[] = "#808080";

// The scalable tile, in face pixels; the ink is centred on it.
const int32 kSide = 68;
const int32 kCornerRadius = 11;

struct PixelSize {
	int32 side;
	// Face pixels to one icon pixel, and icon pixels between the digits.
	int32 factor;
	int32 gap;
	float cornerRadius;
	// Without a rim at 16 pixels: it would leave the digits no room.
	bool rim;
	// Whole pixels only where the strokes are two or three pixels wide.
	bool crisp;
};

const PixelSize kPixelSizes[] = {
	{16, 4, 2, 2.5f, false, true},
	{24, 3, 2, 4, true, true},
	{32, 2, 3, 5, true, false},
};

// A square tile and the ink's coverage of each of its pixels, 0 to 255.
struct Drawing {
	int32 side = 0;
	float cornerRadius = 0;
	bool rim = true;
	rgb_color tile = {};
	rgb_color ink = {};
	std::vector<uint8> level;
};

std::string hex(rgb_color color)
{
	char text[8];
	snprintf(text, sizeof(text), "#%02x%02x%02x", color.red, color.green, color.blue);
	return text;
}

rgb_color blend(rgb_color paper, rgb_color ink, uint8 level)
{
	auto mix = [level](uint8 p, uint8 i) {
		return (uint8)((p * (255 - level) + i * level + 127) / 255);
	};
	return {mix(paper.red, ink.red), mix(paper.green, ink.green), mix(paper.blue, ink.blue),
		255};
}

// The face of the steady digits, cut to its ink and centred on the tile.
bool draw_scalable(ClockFace& face, Drawing* drawing)
{
	face.PaintFace(kDigits, kDigits, 1);
	const BBitmap* buffer = face.BackBuffer();
	const uint8* bits = (const uint8*)buffer->Bits();
	const uint8 background = face.BackgroundIndex();
	int32 left = buffer->Width(), top = buffer->Height(), right = -1, bottom = -1;
	for (int32 y = 0; y < buffer->Height(); y++) {
		for (int32 x = 0; x < buffer->Width(); x++) {
			if (bits[(size_t)y * buffer->BytesPerRow() + x] == background)
				continue;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	}
	if (right < 0)
		return false;
	drawing->side = kSide;
	drawing->cornerRadius = kCornerRadius;
	drawing->level.assign((size_t)kSide * kSide, 0);
	const int32 dx = (kSide - (right - left + 1)) / 2 - left;
	const int32 dy = (kSide - (bottom - top + 1)) / 2 - top;
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++) {
			if (bits[(size_t)y * buffer->BytesPerRow() + x] != background)
				drawing->level[(size_t)(y + dy) * kSide + x + dx] = 255;
		}
	}
	return true;
}

// The digits shrunk for one pixel size, centred on the tile; false when they do not fit
// inside its rim (or, without one, its outermost pixels).
bool draw_pixels(const ClockFace& face, const PixelSize& size, Drawing* drawing)
{
	ShrunkGlyph digits[2];
	shrink_digits(face.GlyphAt(ClockFace::indexFromChar(kDigits[0])),
		face.GlyphAt(ClockFace::indexFromChar(kDigits[1])), size.factor, size.crisp,
		&digits[0], &digits[1]);
	const int32 width = digits[0].width + size.gap + digits[1].width;
	const int32 height = digits[0].height;
	const int32 left = (size.side - width) / 2, top = (size.side - height) / 2;
	const int32 margin = size.rim ? 2 : 1;
	if (height == 0 || left < margin || top < margin || left + width > size.side - margin
		|| top + height > size.side - margin) {
		return false;
	}
	drawing->side = size.side;
	drawing->cornerRadius = size.cornerRadius;
	drawing->rim = size.rim;
	drawing->level.assign((size_t)size.side * size.side, 0);
	int32 x0 = left;
	for (const ShrunkGlyph& digit : digits) {
		for (int32 y = 0; y < digit.height; y++) {
			for (int32 x = 0; x < digit.width; x++) {
				drawing->level[(size_t)(top + y) * size.side + x0 + x]
					= digit.level[(size_t)y * digit.width + x];
			}
		}
		x0 += digit.width + size.gap;
	}
	return true;
}

// Each run of like pixels becomes a rectangle, one path per shade, so that the drawing
// scales; at its own size every rectangle lies on whole pixels.
bool write_svg(const char* path, const Drawing& drawing)
{
	std::map<uint8, std::string> paths;
	const int32 side = drawing.side;
	for (int32 y = 0; y < side; y++) {
		const uint8* row = drawing.level.data() + (size_t)y * side;
		for (int32 x = 0; x < side;) {
			int32 end = x + 1;
			while (end < side && row[end] == row[x])
				end++;
			if (row[x] != 0) {
				// Appended piece by piece: GCC 12 takes a chain of + for an overlapping copy.
				std::string& run = paths[row[x]];
				const std::string length = std::to_string(end - x);
				run += 'M';
				run += std::to_string(x);
				run += ' ';
				run += std::to_string(y);
				run += 'h';
				run += length;
				run += "v1h-";
				run += length;
				run += 'z';
			}
			x = end;
		}
	}

	FILE* file = fopen(path, "w");
	if (file == NULL) {
		fprintf(stderr, "morphodrome-icon: %s: %s\n", path, strerror(errno));
		return false;
	}
	fprintf(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
		"viewBox=\"0 0 %d %d\">\n", side, side, side, side);
	if (drawing.rim) {
		fprintf(file, "<rect x=\"0.5\" y=\"0.5\" width=\"%d\" height=\"%d\" rx=\"%g\" "
			"fill=\"%s\" stroke=\"%s\"/>\n", side - 1, side - 1, drawing.cornerRadius - 0.5,
			hex(drawing.tile).c_str(), kRim);
	} else {
		fprintf(file, "<rect width=\"%d\" height=\"%d\" rx=\"%g\" fill=\"%s\"/>\n", side, side,
			drawing.cornerRadius, hex(drawing.tile).c_str());
	}
	for (const auto& [level, d] : paths) {
		fprintf(file, "<path fill=\"%s\" d=\"%s\"/>\n",
			hex(blend(drawing.tile, drawing.ink, level)).c_str(), d.c_str());
	}
	fputs("</svg>\n", file);
	if (fclose(file) != 0) {
		fprintf(stderr, "morphodrome-icon: %s: cannot write\n", path);
		return false;
	}
	return true;
}

int usage()
{
	fprintf(stderr, "usage: morphodrome-icon [--pixels 16|24|32] OUTPUT.svg\n");
	return 2;
}

}  // namespace

int main(int argc, char** argv)
{
	const PixelSize* size = NULL;
	int next = 1;
	if (argc == 4 && strcmp(argv[1], "--pixels") == 0) {
		for (const PixelSize& s : kPixelSizes) {
			if (std::to_string(s.side) == argv[2])
				size = &s;
		}
		if (size == NULL)
			return usage();
		next = 3;
	} else if (argc != 2) {
		return usage();
	}
	const char* output = argv[next];
	if (output[0] == '-')
		return usage();

	FaceClock clock;
	clock.now = [] { return (time_t)0; };
	clock.sleep = [](bigtime_t) {};
	ClockFace face(BRect(0, 0, 63, 63), kColor, false, clock);
	Drawing drawing;
	const rgb_color* colors = system_colors()->color_list;
	drawing.tile = colors[face.BackgroundIndex()];
	drawing.ink = colors[face.DigitIndex()];
	if (size != NULL ? !draw_pixels(face, *size, &drawing) : !draw_scalable(face, &drawing)) {
		fprintf(stderr, "morphodrome-icon: the glyphs give no digits that fit the tile\n");
		return 1;
	}
	return write_svg(output, drawing) ? 0 : 1;
}
