// The face tool as a user runs it: a real process, a real PNG read back with libpng and
// compared with the face rendered here for the same second.
#include <ClockFace.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The status stays -1 when the command could not be started, and is -1 too when it did not exit
// normally.
struct ToolRun {
	int status = -1;
	std::string output;
};

// Runs the tool in the time zone (UTC by default) with the given arguments, capturing its
// stdout and stderr.
ToolRun run_tool(const std::string& arguments, const std::string& zone = "UTC")
{
	// The arguments go to the shell unquoted, so a case can hold several of them and do its own
	// quoting: "--zoom ' 3' x.png" reaches the tool as three arguments, the second with its
	// leading space. Both streams end up in the one output.
	std::string command = "TZ='" + zone + "' '" FACE_TOOL "' " + arguments + " 2>&1";
	ToolRun run;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return run;
	char buffer[512];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		run.output.append(buffer, count);
	int status = pclose(pipe);
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

// A picture as read back: one palette index per pixel, row after row with no padding, so the pixel
// at x, y is pixels[y * width + x]. The palette stays empty if the file has none.
struct Png {
	uint32 width = 0, height = 0;
	int colorType = -1;
	std::vector<uint8> pixels;
	std::vector<png_color> palette;
};

// Reads a PNG whose rows take one byte per pixel, as an 8-bit palette image's do. False when the
// file cannot be opened or libpng reports an error.
bool read_png(const std::string& path, Png* png)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == NULL)
		return false;
	png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(reader);
	// libpng reports an error by jumping back to this point, so it has to be set before the first
	// call that reads the file. The reader and the file are released here, since the end of the
	// function is not reached then.
	if (setjmp(png_jmpbuf(reader))) {
		png_destroy_read_struct(&reader, &info, NULL);
		fclose(file);
		return false;
	}
	png_init_io(reader, file);
	png_read_info(reader, info);
	png->width = png_get_image_width(reader, info);
	png->height = png_get_image_height(reader, info);
	png->colorType = png_get_color_type(reader, info);
	png_colorp colors;
	int count = 0;
	if (png_get_PLTE(reader, info, &colors, &count) != 0)
		png->palette.assign(colors, colors + count);
	png->pixels.resize((size_t)png->width * png->height);
	for (uint32 y = 0; y < png->height; y++)
		png_read_row(reader, png->pixels.data() + (size_t)y * png->width, NULL);
	png_destroy_read_struct(&reader, &info, NULL);
	fclose(file);
	return true;
}

class FaceToolTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = ::testing::TempDir() + "face-tool-XXXXXX";
		// mkdtemp writes the name it chose over the X's in the pattern itself, which is why the
		// pattern is kept as the directory afterwards.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fDirectory = pattern;
		// The faces rendered in this process must show the same local time as the tool, which
		// run_tool starts in UTC by default. tzset makes the C library take up the change.
		setenv("TZ", "UTC", 1);
		tzset();
	}
	void TearDown() override
	{
		std::string command = "rm -rf '" + fDirectory + "'";
		ASSERT_EQ(system(command.c_str()), 0);
	}

	std::string fDirectory;
};

TEST_F(FaceToolTest, HelpAndBadArgumentsShowTheUsage)
{
	ToolRun help = run_tool("--help");
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.output.find("usage: morphodrome-face"), std::string::npos);

	struct Bad {
		const char* arguments;
		const char* reason;
	};
	const Bad bad[] = {
		{"", "no output file"},
		{"--zoom 0 x.png", "bad zoom"},
		{"--zoom 17 x.png", "bad zoom"},
		{"--zoom +3 x.png", "bad zoom"},
		{"--zoom ' 3' x.png", "bad zoom"},
		{"--time 24:00:00 x.png", "bad time: 24:00:00"},
		{"--time 23:59:60 x.png", "bad time: 23:59:60"},
		{"--time 12:30 x.png", "bad time: 12:30"},
		{"--time ' 12:30:00' x.png", "bad time:  12:30:00"},
		{"--time +12:30:00 x.png", "bad time: +12:30:00"},
		{"--time 12:-1:00 x.png", "bad time: 12:-1:00"},
		{"--time 12:30:0x1 x.png", "bad time: 12:30:0x1"},
		{"--date 2024-13-01 x.png", "bad date: 2024-13-01"},
		{"--date 2024-02-30 x.png", "bad date: 2024-02-30 does not exist"},
		{"--date 2023-02-29 x.png", "bad date: 2023-02-29 does not exist"},
		{"--date 1900-02-29 x.png", "bad date: 1900-02-29 does not exist"},
		{"--date 2024-04-31 x.png", "bad date: 2024-04-31 does not exist"},
		{"--date ' 2024-03-05' x.png", "bad date:  2024-03-05"},
		{"--date +2024-03-05 x.png", "bad date: +2024-03-05"},
		{"--date 2024-03-+5 x.png", "bad date: 2024-03-+5"},
		{"--state night x.png", "bad state: night"},
		{"--frame 11 x.png", "bad frame"},
		{"--frame +1 x.png", "bad frame"},
		{"--progress 1.5 x.png", "bad progress: 1.5"},
		{"--progress ' 0.5' x.png", "bad progress:  0.5"},
		{"--progress +0.5 x.png", "bad progress: +0.5"},
		{"--progress 0x1p-1 x.png", "bad progress: 0x1p-1"},
		{"--progress 5e-1 x.png", "bad progress: 5e-1"},
		{"--progress . x.png", "bad progress: ."},
		{"--frame 1 --progress 0.5 x.png", "--frame and --progress exclude each other"},
		{"--bogus x.png", "unknown option: --bogus"},
		{"a.png b.png", "more than one output file"},
		{"--color", "--color needs a value"},
	};
	for (const Bad& b : bad) {
		ToolRun run = run_tool(b.arguments);
		EXPECT_EQ(run.status, 2) << b.arguments;
		// Found at position 0 and closed by a newline: the reason must be the whole first line,
		// ahead of the usage. For "--zoom 17" that line is just "bad zoom", without the value.
		EXPECT_EQ(run.output.find(std::string("morphodrome-face: ") + b.reason + "\n"), 0u)
			<< b.arguments << ": " << run.output;
		EXPECT_NE(run.output.find("usage: morphodrome-face"), std::string::npos) << b.arguments;
	}

	// A second that the clocks skip at the change to summer time does not exist either.
	const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
	// In this zone the clocks go from 02:00 to 03:00 on the last Sunday of March, which was the
	// 31st in 2024, so 02:30 is not a time of that day. The date and the time are each good on
	// their own; only together are they refused.
	ToolRun skipped = run_tool("--date 2024-03-31 --time 02:30:00 x.png", kCentralEurope);
	EXPECT_EQ(skipped.status, 2) << skipped.output;
	EXPECT_EQ(skipped.output.find("morphodrome-face: bad time: 02:30:00 does not exist on "
		"2024-03-31 in local time\n"), 0u) << skipped.output;
}

TEST_F(FaceToolTest, TakesEveryDayThatExistsAndPlainDecimals)
{
	struct Good {
		const char* arguments;
		const char* zone;
	};
	// The counterparts of the refused cases: 2000 is a leap year because 400 divides it, while
	// 1900 is not. The progress may lack digits on one side of its point, though a point alone is
	// refused, and leading zeros do no harm.
	const Good good[] = {
		{"--date 2024-02-29 --frame 0", "UTC"},
		{"--date 2000-02-29 --frame 0", "UTC"},
		{"--date 2023-04-30 --time 23:59:59 --frame 10", "UTC"},
		{"--time 00:00:00 --progress 1", "UTC"},
		{"--progress .25", "UTC"},
		{"--progress 0.", "UTC"},
		{"--zoom 016 --frame 00", "UTC"},
		// Either side of the hour the clocks skip.
		{"--date 2024-03-31 --time 01:59:59 --frame 0", "CET-1CEST,M3.5.0,M10.5.0/3"},
		{"--date 2024-03-31 --time 03:00:00 --frame 0", "CET-1CEST,M3.5.0,M10.5.0/3"},
	};
	// Each run writes to the same file; only the exit status counts here, not the picture.
	const std::string path = fDirectory + "/good.png";
	for (const Good& g : good) {
		ToolRun run = run_tool(std::string(g.arguments) + " '" + path + "'", g.zone);
		EXPECT_EQ(run.status, 0) << g.arguments << ": " << run.output;
	}
}

// 31 December 1999, 23:59:59 UTC, shown as the date.
TEST_F(FaceToolTest, ElevenFramesSideBySideAreTheFacesOfOneSecond)
{
	const std::string path = fDirectory + "/face.png";
	// With neither --frame nor --progress given, the tool puts all eleven frames of the second
	// into one picture.
	ToolRun run = run_tool("--date 1999-12-31 --time 23:59:59 --state date --color Blue --zoom 2 '"
		+ path + "'");
	ASSERT_EQ(run.status, 0) << run.output;
	Png png;
	ASSERT_TRUE(read_png(path, &png));
	EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
	ASSERT_EQ(png.palette.size(), 256u);
	EXPECT_EQ(png.palette[32].blue, 255);
	// Eleven faces of 225 pixels at zoom 2 make 4950 columns, and 65 rows make 130.
	ASSERT_EQ(png.width, 11u * 225 * 2);
	ASSERT_EQ(png.height, 65u * 2);

	FaceClock clock;
	// One second before midnight UTC at the start of 2000, so the date that follows is 01-01-00.
	// The time stands still however often the face asks for it.
	clock.now = [] { return (time_t)946684799; };
	// Returns at once, so the frames are not held up by real waiting.
	clock.sleep = [](bigtime_t) {};
	// A BRect includes its right and bottom edges, so 0 to 224 and 0 to 64 make 225 by 65 pixels.
	ClockFace face(BRect(0, 0, 224, 64), "Blue", false, clock);
	face.SetDisplayState(kStateDate);
	for (int frame = 0; frame < 11; frame++) {
		// One face goes through the whole second, a Tick for each frame, so the frames have to be
		// compared in order, each before the next Tick.
		face.Tick();
		if (frame == 0) {
			EXPECT_STREQ(face.NextText(), "01-01-00");
		}
		const BBitmap* buffer = face.BackBuffer();
		const uint8* bits = (const uint8*)buffer->Bits();
		int32 mismatches = 0;
		for (int32 y = 0; y < 130; y++) {
			for (int32 x = 0; x < 450; x++) {
				// Halving undoes the zoom: column 449 and row 129 of a frame come from pixel 224,
				// 64 of the face. The bitmap's rows are stepped by BytesPerRow, as they may be
				// longer than the 225 pixels they show.
				uint8 expected = bits[(y / 2) * buffer->BytesPerRow() + x / 2];
				// Frame 3 starts at column 3 * 450 = 1350 of the picture. Differences are counted,
				// so a bad frame gives one failure with its extent and not thousands.
				mismatches += png.pixels[(size_t)y * png.width + frame * 450 + x] != expected;
			}
		}
		EXPECT_EQ(mismatches, 0) << "frame " << frame;
	}
}

TEST_F(FaceToolTest, OneFrameAtAGivenProgress)
{
	const std::string path = fDirectory + "/half.png";
	ToolRun run = run_tool("--time 09:59:59 --24 --progress 0.5 '" + path + "'");
	ASSERT_EQ(run.status, 0) << run.output;
	Png png;
	ASSERT_TRUE(read_png(path, &png));
	ASSERT_EQ(png.width, 225u);
	ASSERT_EQ(png.height, 65u);

	FaceClock clock;
	clock.now = [] { return (time_t)1709632799; };  // 5 March 2024, 09:59:59
	clock.sleep = [](bigtime_t) {};
	ClockFace face(BRect(0, 0, 224, 64), "Black", true, clock);
	// The Tick sets the current and the next text from the clock; PaintFace then paints the face
	// between those two at the progress the tool was given.
	face.Tick();
	EXPECT_STREQ(face.CurrentText(), "09:59:59");
	face.PaintFace(face.CurrentText(), face.NextText(), 0.5f);
	const uint8* bits = (const uint8*)face.BackBuffer()->Bits();
	for (int32 y = 0; y < 65; y++) {
		for (int32 x = 0; x < 225; x++)
			ASSERT_EQ(png.pixels[y * 225 + x], bits[y * face.BackBuffer()->BytesPerRow() + x])
				<< x << "," << y;
	}

	// A file that cannot be written gives status 1, apart from the 2 for bad arguments, and the
	// message has to contain the path's missing part.
	ToolRun unwritable = run_tool("'" + fDirectory + "/missing/dir/x.png'");
	EXPECT_EQ(unwritable.status, 1);
	EXPECT_NE(unwritable.output.find("missing"), std::string::npos);
}

// The tool's digits in the colour the clock's own: the inverse of the background where it can
// be read, black on the backgrounds that are their own inverse or too close to it.
TEST_F(FaceToolTest, TheDigitsStandOutFromEveryBackground)
{
	const struct Case {
		const char* name;
		rgb_color background;
		// True where the digits take the inverse, false where black replaces it. Gray50 inverts
		// from 127 to 128 in each channel and could not be told apart, while DeepPink's 255, 20,
		// 147 inverts to 0, 235, 108.
		bool inverse;
	} cases[] = {
		{"Gray50", {127, 127, 127, 0}, false},
		{"SlateGray", {112, 128, 144, 0}, false},
		{"tomato", {255, 99, 71, 0}, false},
		{"DeepPink", {255, 20, 147, 0}, true},
		{"Gray40", {102, 102, 102, 0}, true},
	};
	const std::string path = fDirectory + "/digits.png";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Frame 10 is the last of the eleven, numbered from 0.
		ToolRun run = run_tool("--time 12:34:56 --frame 10 --color " + std::string(c.name)
			+ " '" + path + "'");
		ASSERT_EQ(run.status, 0) << run.output;
		Png png;
		ASSERT_TRUE(read_png(path, &png));
		ASSERT_EQ(png.width, 225u);
		// The picture holds palette indices, so the colours are compared as indices too, not as
		// red, green and blue.
		const uint8 background
			= index_for_color(c.background.red, c.background.green, c.background.blue);
		const uint8 inverse = system_colors()->inversion_map[background];
		const uint8 expected = c.inverse ? inverse : index_for_color(0, 0, 0);
		// Where black replaces the inverse, the two differ.
		ASSERT_EQ(expected == inverse, c.inverse);
		// "12:34:5" stands still through the second: its ink is all digit colour.
		int32 ink = 0, other = 0;
		for (uint32 y = 0; y < png.height; y++) {
			// The last digit changes from 6 to 7 in this second, so the columns from 150 on are
			// left out.
			for (uint32 x = 0; x < 150; x++) {
				const uint8 pixel = png.pixels[(size_t)y * png.width + x];
				if (pixel == background)
					continue;
				(pixel == expected ? ink : other)++;
			}
		}
		// A face without digits would have no wrong pixels either; asking for plenty of ink keeps
		// it from passing.
		EXPECT_GT(ink, 1000);
		EXPECT_EQ(other, 0);
	}
}

}  // namespace
