/*
 * Holds a control's label, value and enabled state and sends its message. Setters store the state
 * and call Publish, which does nothing here; a subclass overrides it to update its widget. Changes
 * by the user arrive in PeerEvent, which stores the value and calls Invoke.
 */
#include <Control.h>

#include <Message.h>
#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, NULL),
	  fLabel(label != NULL ? label : ""), fValue(B_CONTROL_OFF), fEnabled(true)
{
}

BControl::~BControl()
{
}

void BControl::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	Publish();
}

const char* BControl::Label() const
{
	return fLabel.c_str();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Publish();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	Publish();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	// A valid target comes first, then the control's window; with neither, the result is
	// B_BAD_VALUE.
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	if (Window() != NULL)
		return Window()->PostMessage(&copy);
	return B_BAD_VALUE;
}

void BControl::AttachedToWindow()
{
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
}

void BControl::PeerEvent(BMessage* message)
{
	int32 value;
	// A report that arrives after the control was disabled is dropped.
	if (message->FindInt32("be:value", &value) != B_OK || !fEnabled)
		return;
	// Set directly, without Publish, as the widget already shows this value.
	fValue = value;
	Invoke();
}

void BControl::Publish()
{
}
