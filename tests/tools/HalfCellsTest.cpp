// The half-cell rule against its plain reference, on the engine's own faces and on faces
// made by hand to show what the rule keeps.
#include "HalfCellReference.h"

#include <FaceCells.h>
#include <HalfCells.h>

#include <Bitmap.h>
#include <ClockFace.h>
#include <ColorMap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// BRect's edges are inclusive, so 0 to 224 and 0 to 64 make a face of 225 x 65 pixels. The clock
// stands at the given second and its sleep returns at once, so making a face takes no waiting.
std::unique_ptr<ClockFace> make_face(const char* color, time_t second = 0)
{
	FaceClock clock;
	clock.now = [second] { return second; };
	clock.sleep = [](bigtime_t) {};
	return std::make_unique<ClockFace>(BRect(0, 0, 224, 64), color, false, clock);
}

// Runs the sampling under test on a whole bitmap, with one set of spans for each side. The size is
// checked here because callers index the returned entries by the width they asked for.
std::vector<uint8> model_half_cells(const BBitmap& face, uint8 background, int32 width,
	int32 height)
{
	HalfCellImage image;
	sample_half_cells(face, background, PixelSpans(face.Width(), width),
		PixelSpans(face.Height(), height), &image);
	EXPECT_EQ(image.width, width);
	EXPECT_EQ(image.height, height);
	return image.entries;
}

// A face of background with the given pixels set.
struct HandFace {
	explicit HandFace(uint8 background) : bitmap(BRect(0, 0, 224, 64), B_CMAP8)
	{
		// B_CMAP8 holds one byte per pixel, so a plain memset gives every pixel the background
		// entry.
		memset(bitmap.Bits(), background, bitmap.BitsLength());
	}
	// There is no range check: x must be 0 to 224 and y 0 to 64.
	void Set(int32 x, int32 y, uint8 value)
	{
		((uint8*)bitmap.Bits())[y * bitmap.BytesPerRow() + x] = value;
	}
	BBitmap bitmap;
};

}  // namespace

TEST(PixelSpansTest, HalfCellsShareTheFacesPixelsOrEachShowOne)
{
	for (int32 pixels : {65, 225}) {
		for (int32 cells = 1; cells <= 3 * pixels; cells++) {
			const PixelSpans spans(pixels, cells);
			ASSERT_EQ(spans.Cells(), cells);
			// Up to one half-cell per pixel, this is where the last span ended, so a span that
			// begins anywhere else shows a gap or an overlap. Beyond that it is the last pixel
			// shown, which may repeat but not go back.
			int32 next = 0;
			for (int32 c = 0; c < cells; c++) {
				ASSERT_LT(spans.Begin(c), spans.End(c)) << pixels << " " << cells << " " << c;
				ASSERT_LE(spans.End(c), pixels);
				if (cells <= pixels) {
					// Fewer half-cells than pixels: each pixel in exactly one of them.
					ASSERT_EQ(spans.Begin(c), next) << pixels << " " << cells << " " << c;
					next = spans.End(c);
				} else {
					// More: one pixel each, in order.
					ASSERT_EQ(spans.End(c) - spans.Begin(c), 1);
					ASSERT_GE(spans.Begin(c), next);
					next = spans.Begin(c);
				}
			}
			if (cells <= pixels) {
				// Having begun at 0 and run on without gaps, the spans must end at the last pixel,
				// or some would belong to no half-cell.
				ASSERT_EQ(next, pixels);
			}
		}
	}
}

TEST(HalfCellsTest, EngineFacesMatchThePlainRuleAtEverySize)
{
	setenv("TZ", "UTC", 1);
	tzset();
	struct Frame {
		const char* color;
		const char* from;
		const char* to;
		float progress;
	} frames[] = {
		{"Black", "12:34:56", "12:34:57", 0.0f},
		{"Black", "12:34:59", "12:35:00", 0.300000012f},
		{"DeepPink", "09:59:59", "10:00:00", 0.5f},
		{"White", "12-31-99", "01-01-00", 0.800000072f},
		{"CadetBlue", "12-31-99", "12:00:00", 1.0f},
	};
	// Half-cell sizes of windows from the smallest readable face to one larger than its
	// pixels, both sides rounded as the fit rounds them.
	const struct Size {
		// Each height is the width times 65/225, rounded: 50 gives 14.4 and so 14, 451 gives 130.3
		// and so 130.
		int32 width, height;
	} sizes[] = {{50, 14}, {57, 16}, {80, 23}, {101, 29}, {132, 38}, {225, 65}, {260, 75},
		{451, 130}};
	for (const Frame& frame : frames) {
		auto face = make_face(frame.color);
		face->PaintFace(frame.from, frame.to, frame.progress);
		for (const Size& size : sizes) {
			SCOPED_TRACE(std::string(frame.from) + " -> " + frame.to + " at "
				+ std::to_string(frame.progress) + ", " + std::to_string(size.width) + " x "
				+ std::to_string(size.height));
			// Model and reference read the same back buffer, so a difference can only come from
			// the sampling and not from the drawing.
			const std::vector<uint8> expected = reference_half_cells(*face->BackBuffer(),
				face->BackgroundIndex(), size.width, size.height);
			EXPECT_EQ(model_half_cells(*face->BackBuffer(), face->BackgroundIndex(),
				size.width, size.height), expected);
			// The face is there at all: some half-cells are not background.
			int32 inked = 0;
			for (uint8 entry : expected)
				inked += entry != face->BackgroundIndex();
			// Two empty results would be equal too. At 80 x 23 more than 92 of the 1840 half-cells
			// must differ from the background.
			EXPECT_GT(inked, size.width * size.height / 20);
		}
	}
}

TEST(HalfCellsTest, TheWindowsCellsPlaceTheFaceAsTheFitSays)
{
	auto face = make_face("Orange");
	face->PaintFace("10:08:59", "10:09:00", 0.600000024f);
	const uint8 background = face->BackgroundIndex();
	const uint8 digit = face->DigitIndex();
	// In 200 x 20 the height runs out first and leaves margins at the sides; in the other three
	// the width does, with margins above and below. Both kinds of offset are therefore checked.
	for (auto [columns, rows] : {std::pair{80, 24}, {200, 20}, {97, 31}, {300, 90}}) {
		FaceCells cells;
		cells.Resize(columns, rows);
		ASSERT_TRUE(cells.Fit().readable);
		const CellGrid& grid = cells.Compose(*face->BackBuffer(), background, digit);
		ASSERT_EQ(grid.columns, columns);
		ASSERT_EQ(grid.rows, rows);
		const std::vector<uint8> expected = reference_window(*face->BackBuffer(), background,
			cells.Fit());
		int32 mismatches = 0;
		for (int32 row = 0; row < rows; row++) {
			for (int32 column = 0; column < columns; column++) {
				const Cell& cell = grid.At(column, row);
				EXPECT_EQ(cell.text, 0);
				mismatches += cell.top != expected[(size_t)(2 * row) * columns + column];
				mismatches += cell.bottom != expected[(size_t)(2 * row + 1) * columns + column];
			}
		}
		EXPECT_EQ(mismatches, 0) << columns << " x " << rows;
	}
}

TEST(HalfCellsTest, ThinStrokesAndFadesSurviveAndTheMostCommonEntryWins)
{
	const uint8 background = index_for_color(0, 0, 0);
	// The inverse of the background's entry, so ink stands out from it.
	const uint8 ink = system_colors()->inversion_map[background];
	const uint8 grey = index_for_color(127, 127, 127);
	const uint8 lightGrey = index_for_color(203, 203, 203);
	// The tie case expects grey, which follows from the rule only while grey has the lower entry.
	ASSERT_LT(grey, lightGrey);
	// 45 x 13 half-cells: each covers exactly 5 x 5 pixels, half-cell (1, 1) pixels 5..9.
	const struct Case {
		const char* label;
		std::vector<std::pair<int32, int32>> inkPixels;
		std::vector<std::pair<int32, int32>> greyPixels;
		std::vector<std::pair<int32, int32>> lightGreyPixels;
		uint8 expected;
	} cases[] = {
		{"all background", {}, {}, {}, background},
		{"one ink pixel of 25", {{7, 7}}, {}, {}, ink},
		{"a stroke one pixel wide", {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}, {}, {}, ink},
		{"one fading pixel", {}, {{9, 9}}, {}, grey},
		{"the most common wins", {{5, 5}}, {{6, 6}, {7, 7}}, {}, grey},
		{"a tie goes to the lower entry", {}, {{5, 5}}, {{6, 6}}, grey},
		{"background outnumbering the rest does not count", {}, {}, {{9, 5}}, lightGrey},
	};
	for (const Case& c : cases) {
		HandFace face(background);
		for (auto [x, y] : c.inkPixels)
			face.Set(x, y, ink);
		for (auto [x, y] : c.greyPixels)
			face.Set(x, y, grey);
		for (auto [x, y] : c.lightGreyPixels)
			face.Set(x, y, lightGrey);
		const std::vector<uint8> model = model_half_cells(face.bitmap, background, 45, 13);
		// With 45 half-cells to a line, entry 46 is half-cell (1, 1), the one the pixels were set
		// in; 47 lies to its right and 91 below it.
		EXPECT_EQ(model[1 * 45 + 1], c.expected) << c.label;
		// Nothing leaks into the neighbours.
		EXPECT_EQ(model[1 * 45 + 2], background) << c.label;
		EXPECT_EQ(model[2 * 45 + 1], background) << c.label;
		// Holds the reference to the same hand-made cases, so that it cannot share a mistake with
		// the model unnoticed here.
		EXPECT_EQ(model, reference_half_cells(face.bitmap, background, 45, 13)) << c.label;
	}
}

TEST(HalfCellsTest, AWindowTooSmallShowsTheMessageInTheDigitsColour)
{
	auto face = make_face("Red");
	face->PaintFace("12:00:00", "12:00:01", 0.5f);
	const uint8 background = face->BackgroundIndex();
	const uint8 digit = face->DigitIndex();
	// Each window misses the smallest readable face of 50 x 14 half-cells: 40 columns are too few,
	// 6 rows give only 12 half-cells of height, and 10 x 3 fails on both sides.
	for (auto [columns, rows] : {std::pair{40, 24}, {80, 6}, {10, 3}}) {
		FaceCells cells;
		cells.Resize(columns, rows);
		EXPECT_FALSE(cells.Fit().readable);
		const CellGrid& grid = cells.Compose(*face->BackBuffer(), background, digit);
		std::string shown;
		for (int32 row = 0; row < rows; row++) {
			for (int32 column = 0; column < columns; column++) {
				const Cell& cell = grid.At(column, row);
				if (cell.text != 0) {
					// The message belongs on one row, rows / 2, which is row 12 of 24 and row 1 of
					// 3.
					EXPECT_EQ(row, rows / 2);
					EXPECT_EQ(cell.top, digit);
					shown += cell.text;
				}
				EXPECT_EQ(cell.bottom, background);
			}
		}
		// The characters were gathered from left to right, so this checks their order and that the
		// message is cut at the window's width: 10 columns show at most its first ten characters.
		EXPECT_EQ(shown, std::string(kTooSmallMessage).substr(0, columns))
			<< columns << " x " << rows;
	}
}
