// Each tick moves the morph on by a tenth; a new second restarts it from the texts of that
// second and the next, chosen by the display state.
#include "ClockFace.h"

#include <cstdio>
#include <cstring>

namespace {

void local_time(time_t second, struct tm* out)
{
	// localtime_r: several faces may format on their own threads at once.
	if (localtime_r(&second, out) == NULL)
		memset(out, 0, sizeof(*out));
}

// Writes three fields of two digits into a text of 10 bytes; a field that does not fit in
// two digits (never from a real date) is cut off at the end, not written past it.
void format_fields(char* text, const char* format, int first, int second, int third)
{
	char wide[48];
	snprintf(wide, sizeof(wide), format, first, second, third);
	size_t length = strnlen(wide, 9);
	memcpy(text, wide, length);
	text[length] = '\0';
}

}  // namespace

void ClockFace::FormatTimeText(char* text, const struct tm& time, bool army)
{
	int hour = army ? time.tm_hour : ((time.tm_hour + 11) % 12) + 1;
	format_fields(text, "%02d:%02d:%02d", hour, time.tm_min, time.tm_sec);
}

void ClockFace::FormatDateText(char* text, const struct tm& time)
{
	format_fields(text, "%02d-%02d-%02d", time.tm_mon + 1, time.tm_mday, time.tm_year % 100);
}

bool ClockFace::AdvanceSequence()
{
	bool paused = false;
	morphProgress = (float)((double)morphProgress + 0.1);
	if (morphProgress > 1.0) {
		fClock.sleep(100000);
		morphProgress = 1.0f;
		paused = true;
	}

	const time_t now = fClock.now();
	if (now == lastSecond)
		return paused;
	lastSecond = now;
	morphProgress = 0;

	struct tm thisSecond, following;
	local_time(now, &thisSecond);
	local_time(now + 1, &following);
	const bool army = armyTime.load();
	int32 state = displayState.load();
	int32 nextState;
	switch (state) {
		case kStateDate:
			FormatDateText(currentText, thisSecond);
			FormatDateText(nextText, following);
			nextState = kStateDateToTime;
			break;
		case kStateDateToTime:
			FormatDateText(currentText, thisSecond);
			FormatTimeText(nextText, following, army);
			nextState = kStateTime;
			break;
		default:
			FormatTimeText(currentText, thisSecond, army);
			FormatTimeText(nextText, following, army);
			nextState = kStateTime;
			break;
	}
	// A press that asked for the date meanwhile wins: it shows from the next second.
	displayState.compare_exchange_strong(state, nextState);
	return true;
}
