#include "MorphodromeView.h"

#include "GlyphSet.h"

#include <Bitmap.h>
#include <Screen.h>

#include <utility>

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate,
	FaceClock clock)
	: BView(frame, "Morphodrome", B_FOLLOW_NONE, B_WILL_DRAW),
	  clockSem(-1),
	  clockThread(-1),
	  glyphs(NULL),
	  backBuffer(NULL),
	  displayState(kStateTime),
	  lastSecond(0),
	  morphProgress(0),
	  currentText(NULL),
	  nextText(NULL),
	  armyTime(army),
	  optionsWindow(NULL),
	  optionsWindowOpen(false),
	  buttonOneShowsDate(showsDate),
	  backgroundIndex(0),
	  digitIndex(0),
	  fClock(std::move(clock))
{
	colorName[0] = '\0';
	glyphs = create_glyph_set();
	// The back buffer takes the frame as it is: its size is the view's.
	backBuffer = new BBitmap(frame, B_CMAP8, false, false);
	// Cleared, though the first tick writes both before reading them: a clock that
	// reports the second 0 would otherwise paint whatever the heap held.
	currentText = new char[10]();
	nextText = new char[10]();
	SetNumberColor(name);
}

MorphodromeView::~MorphodromeView()
{
	delete[] currentText;
	delete[] nextText;
	delete_glyph_set(glyphs);
	delete backBuffer;
}

void MorphodromeView::Draw(BRect)
{
	BScreen screen(Window());
	FillBackground();
	AdvanceSequence();
	PaintMorph(screen, currentText, nextText, morphProgress);
	if (Window() == NULL)
		return;
	// Showing the back buffer in the window comes with the window side of the view.
}

void MorphodromeView::SetArmyTime(bool army)
{
	armyTime.store(army);
}

void MorphodromeView::SetButtonOneShowsDate(bool showsDate)
{
	buttonOneShowsDate.store(showsDate);
}

void MorphodromeView::SetOptionsWindowFlag(bool open)
{
	optionsWindowOpen.store(open);
}

BBitmap* MorphodromeView::GlyphAt(int32 index) const
{
	if (glyphs == NULL || index < 0 || index >= kGlyphCount)
		return NULL;
	return glyphs[index];
}
