/* A view the user sets (a check box, say); it sends its message when the value changes. */
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

#include <string>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker {
public:
	// Takes the message.
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	// Shows the value; sends nothing (only the user's changes invoke).
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// Sends a copy of message (or the model message) with "when", "source" and "be:value"
	// added, to the target or, without one, to the window.
	virtual status_t Invoke(BMessage* message = NULL);

	// Takes the parent's view colour, as the control's ground shows the parent.
	virtual void AttachedToWindow();

protected:
	// The user changed the value through the widget: set it, then Invoke.
	virtual void PeerEvent(BMessage* message);
	// What the widget shows changed; the subclass passes it on to its widget.
	virtual void Publish();

private:
	std::string fLabel;
	int32 fValue;
	bool fEnabled;
};

#endif
