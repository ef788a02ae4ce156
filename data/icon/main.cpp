// morphodrome-icon: draws the application icon as SVG from the clock's own glyphs: "09"
// halfway through its melt into "10", white on a black tile, as the clock shows it by
// default. Each run of like pixels becomes a rectangle, so the icon scales as a drawing.
//   morphodrome-icon OUTPUT.svg
#include <ClockFace.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

const char kFrom[] = "09";
const char kTo[] = "10";
const float kProgress = 0.5f;
const char kColor[] = "Black";
// The tile, in face pixels; the ink is centred on it.
const int kSide = 76;
const int kCornerRadius = 12;
// A grey rim keeps the tile apart from a dark panel.
const char kRim[] = "#808080";

std::string hex(rgb_color color)
{
	char text[8];
	snprintf(text, sizeof(text), "#%02x%02x%02x", color.red, color.green, color.blue);
	return text;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2 || argv[1][0] == '-') {
		fprintf(stderr, "usage: morphodrome-icon OUTPUT.svg\n");
		return 2;
	}
	FaceClock clock;
	clock.now = [] { return (time_t)0; };
	clock.sleep = [](bigtime_t) {};
	ClockFace clockFace(BRect(0, 0, 63, 63), kColor, false, clock);
	clockFace.PaintFace(kFrom, kTo, kProgress);

	const BBitmap* face = clockFace.BackBuffer();
	const uint8* bits = (const uint8*)face->Bits();
	const uint8 background = clockFace.BackgroundIndex();
	const rgb_color* colors = system_colors()->color_list;
	int32 left = face->Width(), top = face->Height(), right = -1, bottom = -1;
	for (int32 y = 0; y < face->Height(); y++) {
		for (int32 x = 0; x < face->Width(); x++) {
			if (bits[(size_t)y * face->BytesPerRow() + x] == background)
				continue;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	}
	if (right < 0) {
		fprintf(stderr, "morphodrome-icon: the glyphs drew nothing\n");
		return 1;
	}
	const int32 dx = (kSide - (right - left + 1)) / 2 - left;
	const int32 dy = (kSide - (bottom - top + 1)) / 2 - top;

	// One path per colour, of horizontal runs; the background is the tile's.
	std::map<uint8, std::string> paths;
	for (int32 y = top; y <= bottom; y++) {
		const uint8* row = bits + (size_t)y * face->BytesPerRow();
		for (int32 x = left; x <= right;) {
			int32 end = x + 1;
			while (end <= right && row[end] == row[x])
				end++;
			if (row[x] != background) {
				paths[row[x]] += "M" + std::to_string(x + dx) + " " + std::to_string(y + dy)
					+ "h" + std::to_string(end - x) + "v1h-" + std::to_string(end - x) + "z";
			}
			x = end;
		}
	}

	FILE* file = fopen(argv[1], "w");
	if (file == NULL) {
		fprintf(stderr, "morphodrome-icon: %s: %s\n", argv[1], strerror(errno));
		return 1;
	}
	fprintf(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
		"viewBox=\"0 0 %d %d\">\n", kSide, kSide, kSide, kSide);
	fprintf(file, "<rect x=\"0.5\" y=\"0.5\" width=\"%d\" height=\"%d\" rx=\"%d\" fill=\"%s\" "
		"stroke=\"%s\"/>\n", kSide - 1, kSide - 1, kCornerRadius,
		hex(colors[background]).c_str(), kRim);
	for (const auto& [index, path] : paths) {
		fprintf(file, "<path fill=\"%s\" d=\"%s\"/>\n", hex(colors[index]).c_str(),
			path.c_str());
	}
	fputs("</svg>\n", file);
	if (fclose(file) != 0) {
		fprintf(stderr, "morphodrome-icon: %s: cannot write\n", argv[1]);
		return 1;
	}
	return 0;
}
