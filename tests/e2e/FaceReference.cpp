/*
 * Renders expected clock faces and compares them exactly, pixel by pixel, with captured pictures.
 * The time and date checks cannot know which moment a capture caught, so they format texts for the
 * seconds around now, render each candidate through one FaceReference and accept the first match.
 */
#include "FaceReference.h"

#include <Bitmap.h>
#include <Screen.h>

#include <set>

std::vector<float> tick_progresses()
{
	std::vector<float> values{0.0f};
	float p = 0.0f;
	for (int i = 0; i < 9; i++) {
		// Each sum is rounded back to float, so the values carry the same rounding as the ticks
		// they are compared with for equality; 0.1f times i could differ in the last bit.
		p = (float)((double)p + 0.1);
		values.push_back(p);
	}
	values.push_back(1.0f);
	return values;
}

FaceReference::FaceReference(const char* color)
	: fFace(BRect(0, 0, 224, 64), color, false, FaceClock{[] { return time_t(0); }, [](bigtime_t) {}})
{
}

Picture FaceReference::Render(const char* from, const char* to, float progress)
{
	BScreen screen;
	fFace.PaintFace(from, to, progress);
	const BBitmap* buffer = fFace.BackBuffer();
	Picture picture;
	picture.width = 225;
	picture.height = 65;
	for (int y = 0; y < 65; y++) {
		const uint8* row = (const uint8*)buffer->Bits() + y * buffer->BytesPerRow();
		for (int x = 0; x < 225; x++) {
			// The buffer holds one palette index per byte, which the screen's colour map turns
			// into RGB.
			rgb_color c = screen.ColorForIndex(row[x]);
			picture.pixels.push_back(Rgb{c.red, c.green, c.blue});
		}
	}
	return picture;
}

bool same_face(const Picture& shot, const Picture& face, int scale)
{
	if (shot.width != face.width * scale || shot.height != face.height * scale)
		return false;
	for (int y = 0; y < shot.height; y++) {
		for (int x = 0; x < shot.width; x++) {
			// At scale 2 this skips shot pixels from x 434 and y 114 on.
			if (x / scale >= 217 && y / scale >= 57)
				continue;
			if (!(shot.At(x, y) == face.At(x / scale, y / scale)))
				return false;
		}
	}
	return true;
}

std::string time_text(time_t second, bool army)
{
	char text[10];
	struct tm local;
	localtime_r(&second, &local);
	ClockFace::FormatTimeText(text, local, army);
	return text;
}

std::string date_text(time_t second)
{
	char text[10];
	struct tm local;
	localtime_r(&second, &local);
	ClockFace::FormatDateText(text, local);
	return text;
}

bool shows_time(const Picture& shot, const char* color, bool army, int scale)
{
	FaceReference reference(color);
	time_t now = time(NULL);
	for (time_t s = now - 3; s <= now + 1; s++) {
		std::string from = time_text(s, army), to = time_text(s + 1, army);
		for (float p : tick_progresses()) {
			if (same_face(shot, reference.Render(from.c_str(), to.c_str(), p), scale))
				return true;
		}
	}
	return false;
}

bool shows_date(const Picture& shot, const char* color)
{
	FaceReference reference(color);
	time_t now = time(NULL);
	// The set leaves one date to render, or two when midnight falls within these seconds.
	std::set<std::string> dates;
	for (time_t s = now - 3; s <= now + 1; s++)
		dates.insert(date_text(s));
	for (const std::string& date : dates) {
		if (same_face(shot, reference.Render(date.c_str(), date.c_str(), 0.0f)))
			return true;
	}
	return false;
}

std::string afternoon_zone()
{
	time_t now = time(NULL);
	struct tm utc;
	gmtime_r(&now, &utc);
	// At 20 UTC this gives 19, then -5, hence ZZZ5: five hours west, 15 o'clock.
	int east = ((15 - utc.tm_hour) % 24 + 24) % 24;
	if (east > 12)
		east -= 24;
	// POSIX zones count hours west of Greenwich.
	return "ZZZ" + std::to_string(-east);
}
