/* The clock application: reads the stored options, opens the main window with the clock
   view in it, and stores the options again when it quits. */
#ifndef MY_APPLICATION_H
#define MY_APPLICATION_H

#include "QuitSettings.h"
#include "StoredOptions.h"

#include <Application.h>
#include <Messenger.h>

#include <mutex>

class MorphodromeView;
class SmartSingleWindow;

class MyApplication : public BApplication {
public:
	MyApplication();

	virtual bool QuitRequested();
	// kStoredSettingsChanged, while the clock follows its set: reloads it and hands what
	// changed to the main window.
	virtual void MessageReceived(BMessage* message);

	// The view's options as they are now, kept for the quit; on the window's thread while
	// the window is still there, or on any thread that holds the window's lock.
	void TakeOptionsSnapshot();

private:
	// What the view takes from the set counts as read from it, not as changed here.
	void CountAsLoaded(const BMessage& changes);

	char colorBuffer[64];
	MorphodromeView* clockView;

	SmartSingleWindow* mainWindow;
	// Reaches the main window only while it exists: it deletes itself when it closes.
	BMessenger mainWindowMessenger;
	std::mutex snapshotLock;
	bool snapshotTaken;
	bool snapshotArmyTime;
	bool snapshotButtonOneShowsDate;
	// The options as the set held them at its last reading, while the clock follows it.
	StoredOptions followedOptions;
	// The options as read at start, and those the view took from the set since (under
	// snapshotLock): the quit stores only those that differ from these, so that whatever
	// other programs stored meanwhile stays.
	ViewOptions loadedOptions;
};

#endif
