// The terminal clock in xterm on a private X server, as xterm draws it with an outline font,
// whose block glyphs stop a fraction of a pixel short of the cell's edge at most sizes: every
// cell of one colour is that colour to its edges, so that no seam crosses a stroke.
#include "TermFixture.h"

#include "../e2e/XSession.h"

#include <ClockFace.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace {

// 5 March 2024, 13:59:58 UTC.
constexpr time_t kSecond = 1709647198;
constexpr int32 kColumns = 80;
constexpr int32 kRows = 24;

Rgb rgb_of(const TermColour& colour)
{
	return Rgb{(uint8_t)(colour.value >> 16), (uint8_t)(colour.value >> 8),
		(uint8_t)colour.value};
}

// Pixels of one-colour cells that are not that colour, more than a pixel from any half-cell
// of another colour (a seam; a glyph's edge spilling over from such a half-cell is not one),
// and half-cells whose middle is not the colour expected; a note on the first. Without
// seams, only the middles of cells and half-cells: the face's shapes.
int32 count_faults(const Picture& picture, const std::vector<TermColour>& halves,
	std::string* note, bool seams = true)
{
	if (picture.width % kColumns != 0 || picture.height % kRows != 0) {
		*note = "the window is " + std::to_string(picture.width) + " x "
			+ std::to_string(picture.height) + ", no whole number of cells";
		return -1;
	}
	const int32 cellWidth = picture.width / kColumns;
	const int32 cellHeight = picture.height / kRows;
	// The colour expected at a pixel: its half-cell's.
	auto expected = [&](int32 x, int32 y) {
		const int32 halfRow = 2 * (y / cellHeight) + (y % cellHeight >= cellHeight / 2);
		return rgb_of(halves[(size_t)halfRow * kColumns + x / cellWidth]);
	};
	int32 faults = 0;
	auto fault = [&](int32 x, int32 y, const char* what) {
		if (faults++ == 0) {
			std::ostringstream text;
			text << what << " in cell " << x / cellWidth << "," << y / cellHeight
				<< " at pixel " << x % cellWidth << "," << y % cellHeight << " of "
				<< cellWidth << " x " << cellHeight;
			*note = text.str();
		}
	};
	for (int32 row = 0; row < kRows; row++) {
		for (int32 column = 0; column < kColumns; column++) {
			const int32 left = column * cellWidth;
			const int32 high = row * cellHeight;
			const Rgb top = expected(left, high);
			const Rgb bottom = expected(left, high + cellHeight - 1);
			if (!(top == bottom)) {
				const int32 x = left + cellWidth / 2;
				if (!(picture.At(x, high + cellHeight / 4) == top))
					fault(x, high + cellHeight / 4, "the wrong top half");
				if (!(picture.At(x, high + cellHeight * 3 / 4) == bottom))
					fault(x, high + cellHeight * 3 / 4, "the wrong bottom half");
				continue;
			}
			if (!seams) {
				const int32 x = left + cellWidth / 2, y = high + cellHeight / 2;
				if (!(picture.At(x, y) == top))
					fault(x, y, "the wrong colour");
				continue;
			}
			for (int32 y = high; y < high + cellHeight; y++) {
				for (int32 x = left; x < left + cellWidth; x++) {
					if (picture.At(x, y) == top)
						continue;
					bool nearAnother = false;
					for (int32 dy = -1; dy <= 1; dy++) {
						for (int32 dx = -1; dx <= 1; dx++) {
							const int32 nx = x + dx, ny = y + dy;
							if (nx >= 0 && ny >= 0 && nx < picture.width && ny < picture.height)
								nearAnother = nearAnother || !(expected(nx, ny) == top);
						}
					}
					if (!nearAnother)
						fault(x, y, "a seam");
				}
			}
		}
	}
	return faults;
}

class TermXtermTest : public TermFixture {};

}  // namespace

TEST_F(TermXtermTest, CellsOfOneColourShowNoSeamAtAnySizeOfAnOutlineFont)
{
	ShowSecond(kSecond);
	const std::vector<TermColour> halves = expected_halves(settled_frame("", kSecond, false,
		kStateTime), kColumns, kRows, ColorDepth::kTrueColor);
	const std::map<std::string, std::string> environment = {
		{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}, {"HOME", fDirectory},
		{"XDG_CONFIG_HOME", fConfigDirectory},
		{"MORPHODROME_TERM_TIME_FILE", fDirectory + "/second"},
	};
	// Sizes at which DejaVu Sans Mono's block glyphs stop short of the cell at its bottom
	// (10), its top (12), or at both and its sides (8, 14).
	for (const char* size : {"8", "10", "12", "14"}) {
		SCOPED_TRACE(std::string("DejaVu Sans Mono at ") + size);
		// No border and no scroll bar: the window is the cells.
		Program xterm("xterm", environment, {"-geometry", "80x24", "-b", "0", "+sb", "-fa",
			"DejaVu Sans Mono", "-fs", size, "-e", "env", "COLORTERM=truecolor", TERM_PROGRAM});
		std::string window;
		ASSERT_TRUE(wait_until([&] {
			const std::vector<std::string> windows = visible_windows(xterm.Pid());
			if (!windows.empty())
				window = windows.front();
			return !window.empty();
		}, milliseconds(30000))) << xterm.Errors();
		// First the settled face; then xterm paints it again from its cells, as after any
		// expose, without the specks that glyphs spilling over their cells during the morph
		// leave in neighbours drawn before them.
		int32 faults = -1;
		std::string note;
		auto faults_shown = [&](bool seams) {
			Picture picture;
			faults = capture_window(window, &picture)
				? count_faults(picture, halves, &note, seams) : -1;
			return faults == 0;
		};
		EXPECT_TRUE(wait_until([&] { return faults_shown(false); }, milliseconds(30000)))
			<< faults << " faults; " << note;
		run_tool({"xdotool", "windowunmap", "--sync", window});
		run_tool({"xdotool", "windowmap", "--sync", window});
		EXPECT_TRUE(wait_until([&] { return faults_shown(true); }, milliseconds(10000)))
			<< faults << " faults; " << note;

		// The clock (env's process) ends on SIGTERM, and xterm with it.
		pid_t clock = 0;
		const std::string task = "/proc/" + std::to_string(xterm.Pid()) + "/task/"
			+ std::to_string(xterm.Pid()) + "/children";
		std::ifstream(task) >> clock;
		ASSERT_GT(clock, 0);
		ASSERT_EQ(kill(clock, SIGTERM), 0);
		EXPECT_EQ(xterm.WaitForExit(milliseconds(30000)), 0) << xterm.Errors();
	}
}
