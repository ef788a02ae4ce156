#include "SmartSingleWindow.h"

#include "AppGlobals.h"
#include "MorphodromeView.h"
#include "QuitSettings.h"
#include "SettingsFollower.h"
#include "StoredSettings.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

#include <cstdio>

// Stored as left, top, right, bottom: four floats and nothing else.
static_assert(sizeof(BRect) == 4 * sizeof(float));

SmartSingleWindow::SmartSingleWindow(BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspaces)
	:
	BWindow(frame, title, type, flags, workspaces)
{
	copy_cut(titleKey, title, sizeof(titleKey));

	// Only the position is taken: the window keeps the size it was made with. A position
	// no screen shows any more is brought onto the nearest.
	BRect stored;
	bool hasStored = read_stored_frame(gSettings.set, titleKey, &stored);
	if (hasStored) {
		MoveTo(stored.left, stored.top);
		MoveOnScreen();
		// Where the user left it stays stored until the user moves the window: a move onto a
		// screen here is not the user's, nor where a compositor puts it.
		if (Frame().LeftTop() != stored.LeftTop() || BApplication::DisplayIsWayland()) {
			keepFrame = true;
			keptFrame = stored;
			startFrame = Frame();
		}
	}
	loadedFrame = hasStored ? stored : Frame();

	AddShortcut('A', B_COMMAND_KEY, new BMessage(B_ABOUT_REQUESTED));
}

void
SmartSingleWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_ABOUT_REQUESTED:
			// With no child, or a first child of another class, the cast gives NULL and the
			// message is dropped.
			if (MorphodromeView* view = dynamic_cast<MorphodromeView*>(ChildAt(0)))
				view->AboutRequested();
			return;
		case kApplyStoredOptions:
			if (MorphodromeView* view = dynamic_cast<MorphodromeView*>(ChildAt(0)))
				apply_stored_options(view, message);
			return;
	}
	BWindow::MessageReceived(message);
}

bool
SmartSingleWindow::QuitRequested()
{
	Lock();
	if (quitObserver)
		quitObserver();

	BRect frame = FrameToStore();
	frame.PrintToStream();
	fflush(stdout);
	{
		std::lock_guard<std::mutex> lock(gSettingsLock);
		store_frame_at_quit(gSettings.set, titleKey, loadedFrame, frame);
	}
	fflush(stdout);
	Unlock();

	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

BRect
SmartSingleWindow::FrameToStore() const
{
	BRect frame = Frame();
	return keepFrame && frame == startFrame ? keptFrame : frame;
}

void
SmartSingleWindow::SetQuitObserver(std::function<void()> observer)
{
	quitObserver = std::move(observer);
}
