// morphodrome-face: renders the clock face of a chosen second to a PNG, without a display.
#include "PngWriter.h"

#include <ClockFace.h>

#include <ArgumentParser.h>
#include <Bitmap.h>
#include <ColorMap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char kUsage[] =
	"usage: morphodrome-face [options] OUTPUT.png\n"
	"Renders the Morphodrome clock face to a PNG (to standard output for -): by default\n"
	"the eleven frames of one second side by side, from progress 0 to 1.\n"
	"\n"
	"  --date YYYY-MM-DD   the day (default 2024-03-05)\n"
	"  --time HH:MM:SS     the second, in local time (default 12:34:56)\n"
	"  --12, --24          12-hour (default) or 24-hour time\n"
	"  --state STATE       time (default), date or date-to-time\n"
	"  --color NAME        background colour name (default Black)\n"
	"  --zoom N            scale each pixel to N x N, 1 to 16 (default 1)\n"
	"  --frame K           only frame K of the second, 0 to 10\n"
	"  --progress P        only one frame, at progress P from 0 to 1\n"
	"  --help              show this text\n"
	"  --version           show the version\n";

// The defaults hold for options not given. A frame of -1 means no --frame; progress, where 0 is a
// valid choice, needs hasProgress beside it.
struct Options {
	int year = 2024, month = 3, day = 5;
	int hour = 12, minute = 34, second = 56;
	bool armyTime = false;
	int32 state = kStateTime;
	std::string color = "Black";
	int zoom = 1;
	int frame = -1;
	bool hasProgress = false;
	float progress = 0;
	std::string output;
	// The chosen second, once read.
	time_t when = 0;
};

// Plain digits only: no sign, no spaces, nothing after.
bool parse_int(const char* text, int low, int high, int* value)
{
	size_t length = strlen(text);
	// The nine-digit limit keeps the number at most 999999999, which fits an int, so neither
	// strtol nor the cast below can overflow. strspn also refuses the signs and leading blanks
	// that strtol would take; leading zeros, as in "05", pass.
	if (length == 0 || length > 9 || strspn(text, "0123456789") != length)
		return false;
	long number = strtol(text, NULL, 10);
	if (number < low || number > high)
		return false;
	*value = (int)number;
	return true;
}

// Digits with at most one decimal point among or after them.
bool parse_fraction(const char* text, double* value)
{
	// Counts the digits on both sides of the point, so that "1", ".5" and "1." pass while a lone
	// "." has none and fails. An exponent, as in "1e3", fails too, because rest then stops at the
	// e.
	size_t digits = strspn(text, "0123456789");
	const char* rest = text + digits;
	if (*rest == '.') {
		size_t after = strspn(rest + 1, "0123456789");
		digits += after;
		rest += 1 + after;
	}
	if (digits == 0 || *rest != '\0')
		return false;
	*value = strtod(text, NULL);
	return true;
}

bool is_leap_year(int year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
	// month must be from 1 to 12, as it indexes the table; for the date option, parse_triple has
	// checked that before this is called.
	static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Three numbers joined by the separator, each in its range; the whole text must match.
bool parse_triple(const char* text, char separator, const int low[3], const int high[3],
	int* values[3])
{
	std::string rest = text;
	for (int i = 0; i < 3; i++) {
		// The first two numbers end at the next separator and the last takes what is left.
		// "2024-03-05" gives 2024, then 03, then 05; a fourth part would stay in the last piece,
		// as "05-06", and parse_int refuses it. Numbers before a bad one have already been stored.
		size_t at = i < 2 ? rest.find(separator) : rest.size();
		if (at == std::string::npos)
			return false;
		if (!parse_int(rest.substr(0, at).c_str(), low[i], high[i], values[i]))
			return false;
		rest = i < 2 ? rest.substr(at + 1) : std::string();
	}
	return true;
}

// The chosen second in local time; false when the clocks skip it (a daylight saving
// change), which mktime would quietly move.
bool local_second(const Options& options, time_t* second)
{
	// struct tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5. The
	// -1 in tm_isdst leaves it to mktime to find whether daylight saving time holds.
	struct tm wanted = {};
	wanted.tm_year = options.year - 1900;
	wanted.tm_mon = options.month - 1;
	wanted.tm_mday = options.day;
	wanted.tm_hour = options.hour;
	wanted.tm_min = options.minute;
	wanted.tm_sec = options.second;
	wanted.tm_isdst = -1;
	*second = mktime(&wanted);
	struct tm shown;
	// The result of mktime is not compared with -1, which is also the valid second before the
	// epoch. Turning it back into a date settles both cases: where clocks jump from 02:00 to
	// 03:00, a wanted 02:30 comes back as another time and is refused.
	if (localtime_r(second, &shown) == NULL)
		return false;
	return shown.tm_year == options.year - 1900 && shown.tm_mon == options.month - 1
		&& shown.tm_mday == options.day && shown.tm_hour == options.hour
		&& shown.tm_min == options.minute && shown.tm_sec == options.second;
}

// Reads the arguments into *options; false when the program is to end now, with *status
// its exit status.
bool read_options(int argc, char** argv, Options* options, int* status)
{
	// The handlers write straight into *options and return false to refuse a value. Checks across
	// options wait until Parse is done, because date and time can come in either order.
	BPrivate::ArgumentParser parser("morphodrome-face", kUsage);
	parser.AddHelp(kUsage);
	parser.AddVersion(MORPHODROME_VERSION);
	parser.AddValue("date", "YYYY-MM-DD, a day that exists", [options](const char* value) {
		const int low[3] = {1900, 1, 1}, high[3] = {9999, 12, 31};
		int* out[3] = {&options->year, &options->month, &options->day};
		return parse_triple(value, '-', low, high, out)
			&& options->day <= days_in_month(options->year, options->month);
	});
	parser.AddValue("time", "HH:MM:SS", [options](const char* value) {
		const int low[3] = {0, 0, 0}, high[3] = {23, 59, 59};
		int* out[3] = {&options->hour, &options->minute, &options->second};
		return parse_triple(value, ':', low, high, out);
	});
	parser.AddFlag("12", [options] { options->armyTime = false; });
	parser.AddFlag("24", [options] { options->armyTime = true; });
	parser.AddValue("state", "time, date or date-to-time", [options](const char* value) {
		const std::pair<const char*, int32> kStates[] = {{"time", kStateTime},
			{"date", kStateDate}, {"date-to-time", kStateDateToTime}};
		for (const auto& [name, state] : kStates) {
			if (strcmp(value, name) == 0) {
				options->state = state;
				return true;
			}
		}
		return false;
	});
	parser.AddValue("color", NULL, [options](const char* value) {
		options->color = value;
		return true;
	});
	parser.AddValue("zoom", "1 to 16", [options](const char* value) {
		return parse_int(value, 1, 16, &options->zoom);
	});
	parser.AddValue("frame", "0 to 10", [options](const char* value) {
		return parse_int(value, 0, 10, &options->frame);
	});
	parser.AddValue("progress", "0 to 1", [options](const char* value) {
		double progress;
		// The range is tested before the narrowing to float: 1.00000001 is refused here, although
		// as a float it would round to 1.
		if (!parse_fraction(value, &progress) || !(progress >= 0 && progress <= 1))
			return false;
		options->hasProgress = true;
		options->progress = (float)progress;
		return true;
	});
	parser.SetOperands([options](const char* word) {
		if (!options->output.empty())
			return false;
		options->output = word;
		return true;
	});
	if (!parser.Parse(argc, argv, status))
		return false;

	const char* problem = NULL;
	if (options->output.empty())
		problem = "no output file";
	else if (options->frame >= 0 && options->hasProgress)
		problem = "--frame and --progress exclude each other";
	if (problem != NULL) {
		*status = parser.Refuse(problem);
		return false;
	}
	if (!local_second(*options, &options->when)) {
		// The ranges checked above keep the message at 58 characters, so it fits.
		char text[80];
		snprintf(text, sizeof(text), "--time %02d:%02d:%02d does not exist on %04d-%02d-%02d "
			"in local time", options->hour, options->minute, options->second, options->year,
			options->month, options->day);
		*status = parser.Refuse(text);
		return false;
	}
	return true;
}

// Appends the back buffer's pixels as the next frame to the right, each scaled by zoom.
void append_frame(const BBitmap* buffer, int zoom, int32 frameIndex, IndexedImage* image)
{
	// Expects one byte per pixel, a colour index, and an image already sized for its frames. With
	// zoom 2 and a buffer 100 pixels wide, the pixel at x 3, y 1 of frame 1 fills columns 206 and
	// 207 of rows 2 and 3.
	const uint8* bits = (const uint8*)buffer->Bits();
	const int32 frameWidth = buffer->Width() * zoom;
	for (int32 y = 0; y < buffer->Height(); y++) {
		// Rows are found by BytesPerRow, since a bitmap's rows may be padded beyond their width.
		const uint8* row = bits + (size_t)y * buffer->BytesPerRow();
		for (int32 x = 0; x < buffer->Width(); x++) {
			for (int32 dy = 0; dy < zoom; dy++) {
				uint8* out = image->pixels.data() + (size_t)(y * zoom + dy) * image->width
					+ frameIndex * frameWidth + x * zoom;
				memset(out, row[x], zoom);
			}
		}
	}
}

}  // namespace

int main(int argc, char** argv)
{
	Options options;
	int status;
	if (!read_options(argc, argv, &options, &status))
		return status;

	// The clock stands still at the chosen second and the sequencer's pause is skipped,
	// so the ticks walk through exactly the progress values of one second.
	FaceClock clock;
	clock.now = [second = options.when] { return second; };
	clock.sleep = [](bigtime_t) {};
	ClockFace face(BRect(0, 0, 224, 64), options.color.c_str(), options.armyTime, clock);
	face.SetDisplayState(options.state);

	// Taken once and read again after later ticks, so the face has to go on painting into this
	// same bitmap.
	const BBitmap* buffer = face.BackBuffer();
	const bool single = options.frame >= 0 || options.hasProgress;
	const int32 frames = single ? 1 : 11;
	IndexedImage image;
	image.width = buffer->Width() * options.zoom * frames;
	image.height = buffer->Height() * options.zoom;
	image.pixels.assign((size_t)image.width * image.height, 0);

	if (options.hasProgress) {
		// One tick goes first and the two texts are asked for after it; PaintFace then paints them
		// at the given progress, which need not be one of the eleven steps.
		face.Tick();
		face.PaintFace(face.CurrentText(), face.NextText(), options.progress);
		append_frame(buffer, options.zoom, 0, &image);
	} else {
		// Frame K is reached by ticking through the ones before it: --frame 3 takes four ticks,
		// and only the picture after the last is kept.
		const int32 ticks = options.frame >= 0 ? options.frame + 1 : 11;
		for (int32 tick = 0; tick < ticks; tick++) {
			face.Tick();
			if (!single)
				append_frame(buffer, options.zoom, tick, &image);
		}
		if (single)
			append_frame(buffer, options.zoom, 0, &image);
	}

	std::string error;
	if (!write_indexed_png(options.output.c_str(), image, *system_colors(), &error)) {
		// Goes to standard error, because for "-" standard output carries the image.
		fprintf(stderr, "morphodrome-face: %s\n", error.c_str());
		return 1;
	}
	return 0;
}
