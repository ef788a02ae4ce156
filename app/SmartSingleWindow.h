/* A window that remembers where it was: it moves to the frame stored under its title, and
   stores its frame there when it quits, which also ends the application. It hands the About
   request, and the stored options another program changed, to its clock view. */
#ifndef SMART_SINGLE_WINDOW_H
#define SMART_SINGLE_WINDOW_H

#include <Window.h>

#include <functional>

class SmartSingleWindow : public BWindow {
public:
	SmartSingleWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspaces);

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Runs first thing in QuitRequested, on the quitting thread with the window locked and
	// its views still alive: the application takes what it stores at quit from them there.
	void SetQuitObserver(std::function<void()> observer);

	const char* TitleKey() const { return titleKey; }

private:
	// The stored frame while the window is where the start put it, else its frame.
	BRect FrameToStore() const;

	std::function<void()> quitObserver;
	bool keepFrame = false;
	BRect keptFrame;
	BRect startFrame;
	// The frame the set held at start, or where the window stood without one: a frame
	// another program stores meanwhile stays unless the window's differs from this.
	BRect loadedFrame;
	// Cut to 131 characters: a longer title would not fit with its terminator.
	char titleKey[132];
};

#endif
