#include "ClockFace.h"

#include "GlyphSet.h"

#include <Bitmap.h>

#include <utility>

ClockFace::ClockFace(BRect frame, const char* colorName, bool army, FaceClock clock)
	: fClock(std::move(clock))
{
	armyTime.store(army);
	glyphs = create_glyph_set();
	// The back buffer takes the frame as it is: a view's face has the view's size.
	backBuffer = new BBitmap(frame, B_CMAP8, false, false);
	// Cleared, though the first tick writes both before reading them: a clock that
	// reports the second 0 would otherwise paint whatever the heap held.
	currentText = new char[10]();
	nextText = new char[10]();
	SetNumberColor(colorName);
}

ClockFace::~ClockFace()
{
	delete[] currentText;
	delete[] nextText;
	delete_glyph_set(glyphs);
	delete backBuffer;
}

void ClockFace::Tick()
{
	AdvanceSequence();
	PaintChanges(currentText, nextText, morphProgress);
}

BBitmap* ClockFace::GlyphAt(int32 index) const
{
	if (glyphs == NULL || index < 0 || index >= kGlyphCount)
		return NULL;
	return glyphs[index];
}
