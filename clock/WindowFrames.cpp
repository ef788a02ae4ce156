#include "WindowFrames.h"

#include "MorphodromeView.h"

#include <Window.h>

#include <algorithm>

bool WindowFrames::HandIn(MorphodromeView* view, bool frame)
{
	std::lock_guard<std::mutex> guard(fLock);
	Place& place = view->framesPlace;
	if (!place.member) {
		place.member = true;
		fViews.push_back(view);
	}
	fFrames = fFrames || frame;
	if (place.round == fRound)
		return EndRound();
	place.round = fRound;
	return ++fHandedIn == fViews.size() && EndRound();
}

bool WindowFrames::Leave(MorphodromeView* view)
{
	std::lock_guard<std::mutex> guard(fLock);
	Place& place = view->framesPlace;
	if (!place.member)
		return false;
	fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
	if (place.round == fRound)
		fHandedIn--;
	place = Place();
	return fHandedIn > 0 && fHandedIn == fViews.size() && EndRound();
}

bool WindowFrames::EndRound()
{
	const bool show = fFrames;
	fRound++;
	fHandedIn = 0;
	fFrames = false;
	return show;
}

void WindowFrames::Show()
{
	// Fails once the window is being destroyed, or this thread has been killed.
	if (!fWindow->Lock())
		return;
	// Views leave only with the window locked: all of these are in it.
	std::vector<MorphodromeView*> views;
	{
		std::lock_guard<std::mutex> guard(fLock);
		views = fViews;
	}
	fWindow->BeginViewTransaction();
	for (MorphodromeView* view : views)
		view->ShowUnshown();
	fWindow->EndViewTransaction();
	fWindow->Unlock();
}
