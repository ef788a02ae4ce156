#include "MorphodromeView.h"

#include "GlyphSet.h"

#include <Bitmap.h>
#include <Screen.h>

#include <utility>

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate)
	: MorphodromeView(frame, name, army, showsDate, FaceClock::System(), true)
{
}

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate,
	FaceClock clock)
	: MorphodromeView(frame, name, army, showsDate, std::move(clock), false)
{
}

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate,
	FaceClock clock, bool runsClock)
	: BView(frame, "Morphodrome", B_FOLLOW_NONE, B_WILL_DRAW),
	  fClock(std::move(clock))
{
	if (runsClock)
		InitFunc(frame, name, false, army, showsDate);
	else
		InitFace(frame, name, false, army, showsDate);
}

void MorphodromeView::InitFace(BRect frame, const char* name, bool optionsOpen, bool army,
	bool showsDate)
{
	armyTime.store(army);
	buttonOneShowsDate.store(showsDate);
	glyphs = create_glyph_set();
	optionsWindowOpen.store(optionsOpen);
	// The back buffer takes the frame as it is: its size is the view's.
	backBuffer = new BBitmap(frame, B_CMAP8, false, false);
	displayState.store(kStateTime);
	lastSecond = 0;
	morphProgress = 0;
	// Cleared, though the first tick writes both before reading them: a clock that
	// reports the second 0 would otherwise paint whatever the heap held.
	currentText = new char[10]();
	nextText = new char[10]();
	SetNumberColor(name);
}

MorphodromeView::~MorphodromeView()
{
	// The Clocker is stopped first: it leaves its loop at its next wait, and kill_thread
	// waits for that, so nothing below is freed while it runs.
	if (clockThread >= 0)
		kill_thread(clockThread);
	CloseOptionsWindow();
	delete[] currentText;
	delete[] nextText;
	delete_glyph_set(glyphs);
	delete backBuffer;
	delete shownBuffer;
	if (clockSem >= 0)
		delete_sem(clockSem);
}

void MorphodromeView::Draw(BRect)
{
	// A redraw the window asks for must not run a tick beside the Clocker's.
	if (clockThread >= 0 && !OnClockThread()) {
		ShowLastFrame();
		return;
	}
	BScreen screen(clockWindow.load());
	FillBackground();
	AdvanceSequence();
	PaintMorph(screen, currentText, nextText, morphProgress);
	ShowFrame();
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
