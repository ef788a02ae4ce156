// The background colour by name: the table row, and the two colour-map indices from it.
#include "ClockFace.h"

#include "DigitColor.h"
#include "NamedColors.h"

#include <ColorMap.h>

#include <cstring>

rgb_color ClockFace::BeRgbColorFromName(const char* name)
{
	int32 i = 0;
	if (name != NULL) {
		while (i < gNamedColorCount && strcmp(name, gNamedColors[i].name) != 0)
			i++;
	} else {
		i = gNamedColorCount;
	}
	// An unknown or NULL name arrives here with i equal to gNamedColorCount, so the table must
	// hold a fallback row after the counted ones.
	const NamedColor& row = gNamedColors[i];
	return rgb_color{row.red, row.green, row.blue, 0};
}

void ClockFace::SetNumberColor(const char* name)
{
	char copy[sizeof(colorName)];
	strncpy(copy, name != NULL ? name : "", sizeof(copy) - 1);
	copy[sizeof(copy) - 1] = '\0';
	{
		std::lock_guard<std::mutex> guard(colorNameLock);
		memcpy(colorName, copy, sizeof(colorName));
	}
	rgb_color color = BeRgbColorFromName(copy);
	uint8 background = index_for_color(color.red, color.green, color.blue);
	backgroundIndex.store(background);
	digitIndex.store(digit_index_for(background));
}

void ClockFace::GetColorName(char* buffer, size_t size) const
{
	// A zero size must leave here, because size - 1 would wrap round to a huge count.
	if (buffer == NULL || size == 0)
		return;
	std::lock_guard<std::mutex> guard(colorNameLock);
	strncpy(buffer, colorName, size - 1);
	buffer[size - 1] = '\0';
}
