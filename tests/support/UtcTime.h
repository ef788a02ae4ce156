/* A second given by its date and time of day in UTC, as tests set the clock's time. */
#ifndef TEST_UTC_TIME_H
#define TEST_UTC_TIME_H

#include <ctime>

inline time_t utc(int year, int month, int day, int hour, int minute, int second)
{
	struct tm t = {};
	t.tm_year = year - 1900;
	t.tm_mon = month - 1;
	t.tm_mday = day;
	t.tm_hour = hour;
	t.tm_min = minute;
	t.tm_sec = second;
	return timegm(&t);
}

#endif
