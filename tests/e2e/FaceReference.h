// The faces the program paints, rendered in the test with the clock's own engine through
// its time seam, to be compared with what the screen shows.
#ifndef FACE_REFERENCE_H
#define FACE_REFERENCE_H

#include "XSession.h"

#include "ClockFace.h"

#include <ctime>
#include <string>
#include <vector>

// The progress values a tick produces within one second, as the sequencer adds them up.
std::vector<float> tick_progresses();

// Faces of a colour as the program paints them, through the same colour map.
class FaceReference {
public:
	explicit FaceReference(const char* color);
	Picture Render(const char* from, const char* to, float progress);

private:
	ClockFace fFace;
};

// Whether the shot is the face with each of its pixels a scale x scale square, but for the
// dragger's corner, which the window draws over the face.
bool same_face(const Picture& shot, const Picture& face, int scale = 1);

// The texts of a second, as the program formats them in the local time zone.
std::string time_text(time_t second, bool army);
std::string date_text(time_t second);

// A zone whose clock reads about three in the afternoon now, where 12- and 24-hour forms
// differ; for TZ, of the test and of the program.
std::string afternoon_zone();

// What the face may show around now, in time form: one second flowing into the next; or
// the date, which flowing into itself is one still picture.
bool shows_time(const Picture& shot, const char* color, bool army, int scale = 1);
bool shows_date(const Picture& shot, const char* color);

#endif
