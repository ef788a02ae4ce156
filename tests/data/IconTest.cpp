// The icon as the build installs it: its small sizes read back from the PNGs, and the whole
// theme drawn again, as a later build would.
#include <ToolProcess.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kIcon[] = "com.korvane.Morphodrome";

struct Image {
	int32 side = 0;
	std::vector<uint8> rgba;

	const uint8* At(int32 x, int32 y) const { return rgba.data() + 4 * ((size_t)y * side + x); }
	bool Same(int32 x, int32 y, const uint8* colour) const
	{
		return memcmp(At(x, y), colour, 4) == 0;
	}
};

bool read_square_png(const std::string& path, Image* image)
{
	png_image png;
	memset(&png, 0, sizeof(png));
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str()))
		return false;
	png.format = PNG_FORMAT_RGBA;
	image->side = (int32)png.width;
	image->rgba.resize(PNG_IMAGE_SIZE(png));
	bool read = png.width == png.height
		&& png_image_finish_read(&png, NULL, image->rgba.data(), 0, NULL) != 0;
	png_image_free(&png);
	return read;
}

std::string png_path(const std::string& theme, int32 size)
{
	return theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + kIcon
		+ ".png";
}

std::string file_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<int32> icon_sizes()
{
	std::vector<int32> sizes;
	std::stringstream list(ICON_SIZES);
	std::string size;
	while (list >> size)
		sizes.push_back(std::stoi(size));
	return sizes;
}

// Chunk types of a PNG file, in order.
std::vector<std::string> chunk_types(const std::string& bytes)
{
	std::vector<std::string> types;
	for (size_t at = 8; at + 8 <= bytes.size();) {
		const uint8* p = (const uint8*)bytes.data() + at;
		uint32 length = (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
		types.push_back(bytes.substr(at + 4, 4));
		at += 12 + (size_t)length;
	}
	return types;
}

struct Box {
	int32 left = 0, top = 0, right = -1, bottom = -1;
};

// The small sizes, as a panel or a menu shows them. The tile's colour is taken inside its
// edge, above the digits; the digits' own is the brightest of the icon. The digits' rows are
// those with pixels at least three quarters of the way from the one to the other; on those
// rows, inside the icon's edge, every pixel of another colour than the tile's belongs to a
// digit, a shade of its edge as much as its full colour.
class SmallIcon {
public:
	explicit SmallIcon(const Image& image)
		: fImage(image)
	{
		memcpy(fTile, image.At(image.side / 2, 1), 4);
		for (int32 y = 0; y < image.side; y++) {
			for (int32 x = 0; x < image.side; x++)
				fBrightest = std::max(fBrightest, Grey(x, y));
		}
		const int32 tile = Grey(image.side / 2, 1);
		const int32 bright = tile + 3 * (fBrightest - tile) / 4;
		for (int32 y = 0; y < image.side; y++) {
			for (int32 x = 0; x < image.side; x++) {
				if (Grey(x, y) >= bright) {
					fTop = std::min(fTop, y);
					fBottom = std::max(fBottom, y);
				}
			}
		}
	}

	bool Tile(int32 x, int32 y) const { return fImage.Same(x, y, fTile); }
	bool Full(int32 x, int32 y) const { return Grey(x, y) == fBrightest; }
	// Nothing but the tile on the digits' rows.
	bool Clear(int32 x) const
	{
		for (int32 y = fTop; y <= fBottom; y++) {
			if (!Tile(x, y))
				return false;
		}
		return true;
	}

	// Each run of columns with a digit's pixels, and the box of those pixels; two digits
	// apart make two runs, with a column of nothing but the tile between them.
	std::vector<Box> Digits() const
	{
		std::vector<Box> digits;
		for (int32 x = 1; x < fImage.side - 1; x++) {
			if (Clear(x))
				continue;
			if (digits.empty() || digits.back().right != x - 1)
				digits.push_back(Box{x, fImage.side, x, -1});
			Box& box = digits.back();
			box.right = x;
			for (int32 y = fTop; y <= fBottom; y++) {
				if (!Tile(x, y)) {
					box.top = std::min(box.top, y);
					box.bottom = std::max(box.bottom, y);
				}
			}
		}
		return digits;
	}

private:
	int32 Grey(int32 x, int32 y) const
	{
		const uint8* p = fImage.At(x, y);
		return p[3] == 255 ? (p[0] + p[1] + p[2]) / 3 : 0;
	}

	const Image& fImage;
	uint8 fTile[4];
	int32 fBrightest = 0;
	int32 fTop = 0x7fffffff;
	int32 fBottom = -1;
};

// At 16, 24 and 32 pixels the two digits stand apart, with a column of the tile's own colour
// between them and on their outer sides; they leave the icon's edge and rim whole; and they
// have weight: at least half the icon high, and mostly in the digits' full colour rather
// than in blurred shades.
TEST(IconTest, SmallSizesShowTwoWholeDigitsApart)
{
	for (int32 size : {16, 24, 32}) {
		SCOPED_TRACE(std::to_string(size) + " px");
		Image image;
		ASSERT_TRUE(read_square_png(png_path(ICON_THEME_DIR, size), &image));
		ASSERT_EQ(image.side, size);
		SmallIcon icon(image);
		std::vector<Box> digits = icon.Digits();
		ASSERT_EQ(digits.size(), 2u) << "runs of columns with a digit's pixels";
		// A column of the tile on the outer side of each, too, before the rim or the edge.
		bool clearLeft = false, clearRight = false;
		for (int32 x = 0; x < digits[0].left; x++)
			clearLeft = clearLeft || icon.Clear(x);
		for (int32 x = digits[1].right + 1; x < size; x++)
			clearRight = clearRight || icon.Clear(x);
		EXPECT_TRUE(clearLeft);
		EXPECT_TRUE(clearRight);

		// The edge, away from the rounded corners, is one colour all round: the digits
		// neither reach it nor cover any of the rim.
		const uint8* edge = image.At(size / 2, 0);
		int32 covered = 0;
		for (int32 i = size / 4; i < size - size / 4; i++) {
			covered += !image.Same(i, 0, edge) + !image.Same(i, size - 1, edge)
				+ !image.Same(0, i, edge) + !image.Same(size - 1, i, edge);
		}
		EXPECT_EQ(covered, 0) << "pixels of the edge unlike the others";

		for (const Box& digit : digits) {
			SCOPED_TRACE("digit at columns " + std::to_string(digit.left) + " to "
				+ std::to_string(digit.right));
			EXPECT_GE(2 * (digit.bottom - digit.top + 1), size);
			int32 shaded = 0, full = 0;
			for (int32 y = digit.top; y <= digit.bottom; y++) {
				for (int32 x = digit.left; x <= digit.right; x++) {
					shaded += !icon.Tile(x, y);
					full += icon.Full(x, y);
				}
			}
			EXPECT_GE(3 * full, 2 * shaded) << full << " of " << shaded
				<< " pixels in the digits' full colour";
		}
	}
}

// The theme drawn twice more, as two later builds would, is the build's byte for byte, and
// no image carries a time or a text chunk.
TEST(IconTest, EveryDrawingIsTheSameByteForByte)
{
	std::string pattern = ::testing::TempDir() + "icon-XXXXXX";
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	const std::string root = pattern;
	std::vector<std::string> arguments = {ICON_GENERATOR, RSVG_CONVERT, ""};
	for (int32 size : icon_sizes())
		arguments.push_back(std::to_string(size));
	const std::vector<std::string> environment = {std::string("PATH=") + getenv("PATH"),
		"HOME=" + root};
	for (const char* run : {"/first", "/second"}) {
		arguments[2] = root + run;
		ProcessResult result = run_process(RENDER_ICONS, arguments, environment);
		ASSERT_EQ(result.status, 0) << result.errors;
	}

	const std::string svg = std::string("/scalable/apps/") + kIcon + ".svg";
	const std::string drawing = file_bytes(ICON_THEME_DIR + svg);
	ASSERT_FALSE(drawing.empty());
	EXPECT_TRUE(drawing == file_bytes(root + "/first" + svg));
	EXPECT_TRUE(drawing == file_bytes(root + "/second" + svg));
	for (int32 size : icon_sizes()) {
		SCOPED_TRACE(std::to_string(size) + " px");
		const std::string built = file_bytes(png_path(ICON_THEME_DIR, size));
		ASSERT_FALSE(built.empty());
		EXPECT_TRUE(built == file_bytes(png_path(root + "/first", size)));
		EXPECT_TRUE(built == file_bytes(png_path(root + "/second", size)));
		for (const std::string& type : chunk_types(built)) {
			for (const char* dated : {"tIME", "tEXt", "zTXt", "iTXt"})
				EXPECT_NE(type, dated);
		}
	}
	std::string command = "rm -rf '" + root + "'";
	ASSERT_EQ(system(command.c_str()), 0);
}

}  // namespace
