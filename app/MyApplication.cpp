#include "MyApplication.h"

#include "AppGlobals.h"
#include "MorphodromeView.h"
#include "SettingsFollower.h"
#include "SmartSingleWindow.h"
#include "StoredSettings.h"

#include <cstdio>

MyApplication::MyApplication()
	:
	BApplication(MORPHODROME_SIGNATURE),
	clockView(NULL),
	mainWindow(NULL),
	snapshotTaken(false),
	snapshotArmyTime(false),
	snapshotButtonOneShowsDate(false)
{
	bool armyTime = false;
	bool showsDate = false;
	colorBuffer[0] = '\0';
	// Absent, mistyped or damaged values leave the defaults.
	read_stored_string(gSettings.set, kColorNameKey, colorBuffer, sizeof(colorBuffer));
	read_stored_flag(gSettings.set, kArmyTimeKey, &armyTime);
	read_stored_flag(gSettings.set, kButtonOneShowsDateKey, &showsDate);
	// What is stored again should the view never be read.
	snapshotArmyTime = armyTime;
	snapshotButtonOneShowsDate = showsDate;
	copy_cut(loadedOptions.colorName, colorBuffer, sizeof(loadedOptions.colorName));
	loadedOptions.armyTime = armyTime;
	loadedOptions.buttonOneShowsDate = showsDate;

	BRect frame(50, 50, 274, 114);
	mainWindow = new SmartSingleWindow(frame, "Morphodrome", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK | B_NOT_ZOOMABLE, B_ALL_WORKSPACES);
	mainWindow->SetQuitObserver([this] { TakeOptionsSnapshot(); });
	mainWindowMessenger = BMessenger(mainWindow);

	frame.OffsetTo(0, 0);
	clockView = new MorphodromeView(frame, colorBuffer, armyTime, showsDate);
	mainWindow->AddChild(clockView);
	mainWindow->Show();

	// Off unless the set asks: the clock then applies what other programs store in it.
	if (follows_changes(gSettings.set)) {
		followedOptions = read_stored_options(gSettings.set);
		if (follow_changes(gSettings.set, BMessenger(this)) != B_OK)
			puts("Cannot follow settings");
	}
}

void
MyApplication::MessageReceived(BMessage* message)
{
	if (message->what != kStoredSettingsChanged) {
		BApplication::MessageReceived(message);
		return;
	}
	BMessage changes(kApplyStoredOptions);
	{
		std::lock_guard<std::mutex> lock(gSettingsLock);
		if (PREFReloadSet(gSettings.set) != B_OK) {
			puts("Cannot reload settings");
			fflush(stdout);
			return;
		}
		// A set that no longer asks to be followed is read no more.
		if (!follows_changes(gSettings.set))
			return;
		StoredOptions now = read_stored_options(gSettings.set);
		bool changed = add_changed_options(followedOptions, now, &changes);
		followedOptions = now;
		if (!changed)
			return;
	}
	CountAsLoaded(changes);
	mainWindowMessenger.SendMessage(&changes);
}

void
MyApplication::CountAsLoaded(const BMessage& changes)
{
	std::lock_guard<std::mutex> lock(snapshotLock);
	const char* color;
	if (changes.FindString(kColorNameKey, &color) == B_OK)
		copy_cut(loadedOptions.colorName, color, sizeof(loadedOptions.colorName));
	bool flag;
	if (changes.FindBool(kArmyTimeKey, &flag) == B_OK)
		loadedOptions.armyTime = flag;
	if (changes.FindBool(kButtonOneShowsDateKey, &flag) == B_OK)
		loadedOptions.buttonOneShowsDate = flag;
}

void
MyApplication::TakeOptionsSnapshot()
{
	std::lock_guard<std::mutex> lock(snapshotLock);
	// The first one counts: the values are those of the moment the quit began.
	if (snapshotTaken)
		return;
	clockView->GetColorName(colorBuffer, sizeof(colorBuffer));
	snapshotArmyTime = clockView->ArmyTime();
	snapshotButtonOneShowsDate = clockView->ButtonOneShowsDate();
	snapshotTaken = true;
}

bool
MyApplication::QuitRequested()
{
	// A quit that began here, not at the main window: the view is still there, and the
	// window's lock keeps it so while it is read. The messenger fails once the window is
	// gone, without touching it.
	if (mainWindowMessenger.LockTarget()) {
		TakeOptionsSnapshot();
		mainWindow->Unlock();
	}

	ViewOptions now;
	ViewOptions loaded;
	{
		std::lock_guard<std::mutex> lock(snapshotLock);
		copy_cut(now.colorName, colorBuffer, sizeof(now.colorName));
		now.armyTime = snapshotArmyTime;
		now.buttonOneShowsDate = snapshotButtonOneShowsDate;
		loaded = loadedOptions;
	}
	std::unique_lock<std::mutex> lock(gSettingsLock);
	store_options_at_quit(gSettings.set, loaded, now);
	fflush(stdout);
	lock.unlock();

	BApplication::QuitRequested();
	return true;
}
