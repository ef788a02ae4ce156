#include <Screen.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <ColorMap.h>
#include <Messenger.h>

#include "DesktopBackgroundPrivate.h"
#include "GuiHandOff.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex sWatchersLock;
std::vector<BMessenger> sWatchers;

// GUI thread, after the picture changed.
void tell_watchers()
{
	std::vector<BMessenger> watchers;
	{
		std::lock_guard<std::mutex> guard(sWatchersLock);
		sWatchers.erase(std::remove_if(sWatchers.begin(), sWatchers.end(),
			[](const BMessenger& watcher) { return !watcher.IsValid(); }), sWatchers.end());
		watchers = sWatchers;
	}
	for (const BMessenger& watcher : watchers)
		watcher.SendMessage(B_DESKTOP_BACKGROUND_CHANGED);
}

}  // namespace

BScreen::BScreen(BWindow*)
{
}

BScreen::~BScreen()
{
}

const color_map* BScreen::ColorMap() const
{
	return system_colors();
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8) const
{
	return index_for_color(red, green, blue);
}

uint8 BScreen::IndexForColor(rgb_color color) const
{
	return IndexForColor(color.red, color.green, color.blue, color.alpha);
}

rgb_color BScreen::ColorForIndex(uint8 index) const
{
	return color_for_index(index);
}

uint8 BScreen::InvertIndex(uint8 index) const
{
	return inverted_index(index);
}

status_t BScreen::GetDesktopBackground(BRect frame, BBitmap** _bitmap) const
{
	if (_bitmap == NULL)
		return B_BAD_VALUE;
	*_bitmap = NULL;
	if (!frame.IsValid())
		return B_BAD_VALUE;
	BBitmap* bitmap = NULL;
	// While watched, the GUI thread keeps the picture and this thread copies it; otherwise
	// the GUI reads it.
	status_t status = B_NO_INIT;
	if (BPrivate::IsGuiThread() || BPrivate::WatchingDesktopBackground())
		status = BPrivate::ReadDesktopBackground(frame, &bitmap);
	if (status == B_NO_INIT
		&& !BPrivate::RunOnGui([&] { status = BPrivate::ReadDesktopBackground(frame, &bitmap); }))
		status = B_UNSUPPORTED;
	*_bitmap = bitmap;
	return status;
}

status_t BScreen::StartWatchingDesktopBackground(const BMessenger& target) const
{
	if (!target.IsValid())
		return B_BAD_HANDLER;
	{
		std::lock_guard<std::mutex> guard(sWatchersLock);
		if (std::find(sWatchers.begin(), sWatchers.end(), target) == sWatchers.end())
			sWatchers.push_back(target);
	}
	status_t status = B_OK;
	if (!BPrivate::WatchingDesktopBackground()
		&& !BPrivate::RunOnGui([&status] {
			status = BPrivate::WatchDesktopBackground(tell_watchers);
		}))
		status = B_UNSUPPORTED;
	if (status != B_OK)
		StopWatchingDesktopBackground(target);
	return status;
}

void BScreen::StopWatchingDesktopBackground(const BMessenger& target) const
{
	std::lock_guard<std::mutex> guard(sWatchersLock);
	sWatchers.erase(std::remove(sWatchers.begin(), sWatchers.end(), target), sWatchers.end());
}
