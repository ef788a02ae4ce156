#include "MorphodromeView.h"

#include "WindowFrames.h"

#include <Bitmap.h>

#include <cstring>
#include <utility>

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate)
	: MorphodromeView(frame, name, army, showsDate, FaceClock::System(), kTickedByClocker)
{
}

MorphodromeView::MorphodromeView(BRect frame, const char* name, bool army, bool showsDate,
	FaceClock clock, Ticks ticks)
	: BView(frame, "Morphodrome", B_FOLLOW_NONE, B_WILL_DRAW)
{
	if (ticks == kTickedByClocker)
		InitClock(frame, name, false, army, showsDate, std::move(clock));
	else
		InitFace(frame, name, false, army, showsDate, std::move(clock));
}

void MorphodromeView::InitFace(BRect frame, const char* name, bool optionsOpen, bool army,
	bool showsDate, FaceClock clock)
{
	buttonOneShowsDate.store(showsDate);
	optionsWindowOpen.store(optionsOpen);
	face = std::make_unique<ClockFace>(frame, name, army, std::move(clock));
	// What the window shows until the first frame: the background.
	lastFrame = new BBitmap(frame, B_CMAP8, false, false);
	shownBuffer = new BBitmap(frame, B_CMAP8, false, false);
	for (BBitmap* buffer : {lastFrame, shownBuffer}) {
		if (buffer->Bits() != NULL)
			memset(buffer->Bits(), face->BackgroundIndex(), buffer->BitsLength());
	}
	SetAccessibleName("Clock");
}

MorphodromeView::~MorphodromeView()
{
	// The Clocker is stopped first: it leaves its loop at its next wait, and kill_thread
	// waits for that, so nothing below is freed while it runs.
	if (clockThread >= 0)
		kill_thread(clockThread);
	// Deleted in its window without leaving it first.
	LeaveWindowFrames();
	CloseOptionsWindow();
	delete lastFrame;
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
	// The tick just after a pause only moves the sequence on, unless it pauses again or
	// begins a second. It hands in nothing: the pause's frame stands for it.
	if (!face->AdvanceSequence() && catchingUp)
		return;
	face->PaintChanges(face->CurrentText(), face->NextText(), face->MorphProgress());
	ShowFrame();
	// A screen reader gets the text of each second once, not every frame of the melt.
	if (face->LastSecond() != spokenSecond) {
		spokenSecond = face->LastSecond();
		SetAccessibleText(face->CurrentText());
	}
}

void MorphodromeView::SetArmyTime(bool army)
{
	face->SetArmyTime(army);
}

void MorphodromeView::SetButtonOneShowsDate(bool showsDate)
{
	buttonOneShowsDate.store(showsDate);
}

void MorphodromeView::SetOptionsWindowFlag(bool open)
{
	optionsWindowOpen.store(open);
}

void MorphodromeView::SetNumberColor(const char* name)
{
	face->SetNumberColor(name);
}

void MorphodromeView::GetColorName(char* buffer, size_t size) const
{
	face->GetColorName(buffer, size);
}
