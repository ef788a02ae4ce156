/*
 * Runs the terminal clock in a tmux pane and compares what it shows with a picture worked out in
 * the test process. For the expected side, the two texts around a second are painted by a
 * ClockFace and turned into terminal colours, two per character cell. For the shown side, captures
 * of the pane are replayed through a ScreenEmulator until no half-cell differs or time runs out.
 * Test and program meet through files in one temporary directory, which SetUp must have made: the
 * second to show goes in, the exit status and terminal modes come out.
 */
#include "TermFixture.h"

#include "HalfCellReference.h"

#include <FaceFit.h>
#include <TermPalette.h>

#include <Bitmap.h>
#include <ClockFace.h>
#include <OS.h>
#include <Waits.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// bigtime_t counts microseconds, so this is 30 seconds.
constexpr bigtime_t kScreenWait = 30000000;

}  // namespace

// The starting text is the time only in kStateTime, and the target is the date only in kStateDate.
// So kStateDateToTime goes from this second's date to the next second's time, and 13:59:58 in
// kStateTime settles on the text for 13:59:59.
FaceFrame settled_frame(const std::string& color, time_t second, bool armyTime, int32 state)
{
	struct tm now, next;
	gmtime_r(&second, &now);
	const time_t following = second + 1;
	gmtime_r(&following, &next);
	char from[10], to[10];
	if (state == kStateTime)
		ClockFace::FormatTimeText(from, now, armyTime);
	else
		ClockFace::FormatDateText(from, now);
	if (state == kStateDate)
		ClockFace::FormatDateText(to, next);
	else
		ClockFace::FormatTimeText(to, next, armyTime);
	return FaceFrame{color, from, to, 1.0f};
}

std::vector<TermColour> expected_halves(const FaceFrame& frame, int32 columns, int32 rows,
	ColorDepth depth)
{
	FaceClock clock;
	// The face gets its texts directly, so a fixed time and a sleep that returns at once keep the
	// real clock out of the result.
	clock.now = [] { return (time_t)0; };
	clock.sleep = [](bigtime_t) {};
	ClockFace face(BRect(0, 0, 224, 64), frame.color.c_str(), false, clock);
	face.PaintFace(frame.from.c_str(), frame.to.c_str(), frame.progress);
	const TermPalette palette(depth, face.BackgroundIndex(), face.DigitIndex());
	const std::vector<uint8> entries = reference_window(*face.BackBuffer(),
		face.BackgroundIndex(), fit_face(columns, rows));
	std::vector<TermColour> halves;
	for (uint8 entry : entries)
		halves.push_back(shown_colour(palette, entry));
	return halves;
}

int32 count_mismatches(const ScreenEmulator& screen, const std::vector<TermColour>& expected,
	std::string* note)
{
	int32 mismatches = 0;
	const int32 columns = screen.Columns();
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < columns; column++) {
			TermColour top, bottom;
			// Each screen row takes two rows of the expected list. At 80 columns, the cell in
			// column 5 of row 3 has its top at 6 * 80 + 5 = 485 and its bottom at 565.
			const TermColour& wantTop = expected[(size_t)(2 * row) * columns + column];
			const TermColour& wantBottom = expected[(size_t)(2 * row + 1) * columns + column];
			if (!screen.Halves(column, row, &top, &bottom)) {
				// A cell that cannot be read as two halves gets a marker colour, so that it counts
				// as wrong.
				top = bottom = TermColour{TermColour::kDefault, 0xdead};
			}
			const int32 wrong = (top != wantTop) + (bottom != wantBottom);
			// Only the first wrong cell is described; with no mismatch the note keeps its old
			// content.
			if (wrong > 0 && mismatches == 0) {
				std::ostringstream text;
				text << "cell " << column << "," << row << " '"
					<< screen.At(column, row).glyph << "' shows " << top << " / " << bottom
					<< ", expected " << wantTop << " / " << wantBottom;
				*note = text.str();
			}
			mismatches += wrong;
		}
	}
	return mismatches;
}

void TermFixture::SetUp()
{
	std::string pattern = ::testing::TempDir() + "term-clock-XXXXXX";
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	fDirectory = pattern;
	fConfigDirectory = fDirectory + "/config";
	setenv("TZ", "UTC", 1);
	tzset();
}

void TermFixture::TearDown()
{
	std::string command = "rm -rf " + shell_quote(fDirectory);
	ASSERT_EQ(system(command.c_str()), 0);
}

void TermFixture::ShowSecond(time_t second)
{
	// Renamed into place, so that the program never reads half a number.
	const std::string path = fDirectory + "/second";
	// The stream is a temporary, closed at the end of this statement, so the number is complete
	// before the rename.
	std::ofstream(path + ".new") << (long long)second << "\n";
	ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

std::string TermFixture::Command(const std::string& environment, const std::string& arguments)
{
	const std::string directory = shell_quote(fDirectory);
	// The inherited colour and locale variables are removed, so only the given environment
	// decides. The semicolon after the program lets the status and modes be recorded when it fails
	// too. The status is renamed into place last, so once it can be read, "after" is complete.
	return "cd " + directory + " && stty -g > before && echo the-shell-was-here"
		" && env -u COLORTERM -u LC_ALL -u LC_CTYPE -u LANG TZ=UTC HOME=" + directory
		+ " XDG_CONFIG_HOME=" + shell_quote(fConfigDirectory)
		+ " MORPHODROME_TERM_TIME_FILE=" + shell_quote(fDirectory + "/second") + " "
		+ environment + " " + shell_quote(TERM_PROGRAM) + " " + arguments
		+ "; echo $? > status.new; stty -g > after; mv status.new status; read -r line";
}

std::unique_ptr<TmuxSession> TermFixture::Start(int32 columns, int32 rows,
	const std::string& environment, const std::string& arguments)
{
	auto session = std::make_unique<TmuxSession>(fDirectory, columns, rows,
		Command(environment, arguments));
	EXPECT_TRUE(session->Started());
	return session;
}

::testing::AssertionResult TermFixture::WaitForScreen(const TmuxSession& session,
	int32 columns, int32 rows, const std::vector<TermColour>& expected)
{
	// Stays -1 if no capture could be replayed at all; the note then holds the emulator's error.
	int32 mismatches = -1;
	std::string note;
	const bool shown = PollUntil([&] {
		ScreenEmulator screen(columns, rows);
		std::string error;
		if (!screen.Feed(session.Capture(), &error)) {
			note = error;
			return false;
		}
		mismatches = count_mismatches(screen, expected, &note);
		return mismatches == 0;
	}, kScreenWait, 20000);
	if (shown)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << mismatches << " half-cells differ; " << note;
}

bool TermFixture::WaitUntilRunning(const TmuxSession& session)
{
	return PollUntil([&] {
		// tmux reports 1 while the pane is on the alternate screen.
		return session.Format("#{alternate_on}") == "1";
	}, kScreenWait, 20000);
}

int TermFixture::WaitForStatus()
{
	int status = -1;
	PollUntil([&] {
		std::ifstream file(fDirectory + "/status");
		// While the file does not exist, the extraction fails before it touches status, which
		// keeps -1.
		return static_cast<bool>(file >> status);
	}, kScreenWait, 20000);
	return status;
}

pid_t TermFixture::ProgramPid(const TmuxSession& session)
{
	const std::string shell = session.Format("#{pane_pid}");
	pid_t pid = 0;
	PollUntil([&] {
		// Linux lists children per thread, and the main thread's id equals the process id, hence
		// the shell's id twice. The first child is taken; 0 is returned if none appears.
		std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
		return static_cast<bool>(children >> pid);
	}, kScreenWait, 20000);
	return pid;
}

std::string TermFixture::ReadFile(const std::string& name) const
{
	// A file that cannot be opened gives an empty string.
	std::ifstream file(fDirectory + "/" + name);
	std::stringstream content;
	content << file.rdbuf();
	return content.str();
}
