/* A small window with a text and up to three buttons, on a thread of its own. */
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

#include <memory>
#include <string>
#include <vector>

class BInvoker;
class BTextView;

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FIXED,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

class BAlert : public BWindow {
public:
	// Buttons left to right; the last is the default, which Enter presses, and Escape
	// presses the first. Command+W closes the box without an answer, as the application's
	// quit does.
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = NULL, const char* button2 = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// The text, which may be restyled before Go.
	BTextView* TextView() const;
	int32 CountButtons() const;
	alert_type Type() const;

	// Shows the box and waits for a button; returns its index (-1 when the box was closed
	// some other way). The alert is gone when it returns. On the GUI thread the wait keeps
	// the display running.
	int32 Go();
	// Shows the box and returns at once. When a button is pressed, a copy of the invoker's
	// message with the int32 "which" (the button's index) is sent to its target; then the
	// alert deletes itself and the invoker. invoker may be NULL.
	status_t Go(BInvoker* invoker);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	struct Result;

	void _Answer(int32 which);
	// The button that Enter or Escape presses, or -1 for another key.
	int32 _ButtonForKey(BMessage* keyDown) const;

	BTextView* fTextView;
	std::vector<BView*> fButtons;
	alert_type fType;
	button_width fWidth;
	BInvoker* fInvoker;
	std::shared_ptr<Result> fResult;
	bool fAnswered;
};

#endif
