// The alert: its views, its buttons' answers and the wait for them. Its widgets are
// AlertPeer.cpp.
#include <Alert.h>

#include <AppDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <TextView.h>

#include "AlertPeerPrivate.h"
#include "GuiHandOff.h"

using namespace BPrivate::AlertLayout;

// Runs an alert window from its construction to its single answer. Both forms of Go show the box
// hidden and ask the GUI thread to measure it; the sizes come back as kMsgLayout, which resizes
// the window and posts kMsgPlace, which places the views and shows the box. A press or key ends in
// _Answer, which notifies the invoker or the waiting Go() and then quits. Result is shared between
// the alert and the waiting caller, so it outlives the window; its first Give wins, and the later
// -1 from the destructor changes nothing.
struct BAlert::Result {
	sem_id sem = create_sem(0, "alert result");
	std::atomic<bool> done{false};
	std::atomic<int32> which{-1};
	~Result() { delete_sem(sem); }

	void Give(int32 index)
	{
		if (done.exchange(true))
			return;
		which = index;
		release_sem(sem);
		BPrivate::WakeGui();
	}
};

BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS),
	  fTextView(NULL), fType(type), fWidth(width), fInvoker(NULL), fAnswered(false)
{
	BView* background = new BView(Bounds(), "_master_", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	float textLeft = type == B_EMPTY_ALERT ? kMargin : kIconSpace;
	if (type != B_EMPTY_ALERT)
		background->AddChild(BPrivate::NewAlertIcon(
			BRect(kMargin + 8, kMargin, kMargin + 39, kMargin + 31), type));

	BRect textFrame(textLeft, kMargin, kWidth - 1 - kMargin, 60);
	fTextView = new BTextView(textFrame, "_tv_", textFrame.OffsetToCopy(0, 0),
		B_FOLLOW_ALL, B_WILL_DRAW);
	fTextView->SetText(text != NULL ? text : "");
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetViewColor(216, 216, 216);
	background->AddChild(fTextView);

	std::vector<const char*> labels;
	// The first NULL ends the list, so a button2 given after a NULL button1 is dropped and the
	// indexes have no gaps.
	for (const char* label : {button0, button1, button2}) {
		if (label == NULL)
			break;
		labels.push_back(label);
	}
	for (size_t i = 0; i < labels.size(); i++) {
		// Provisional places, counted from the right edge in steps of 83, until kMsgPlace brings
		// the measured ones. With two buttons the first spans 299 - 166 + 8 = 141 to 216 and the
		// second 224 to 299.
		BRect frame(kWidth - 1 - kMargin - (labels.size() - i) * 83 + 8, 68,
			kWidth - 1 - kMargin - (labels.size() - 1 - i) * 83, 91);
		BView* button = BPrivate::NewAlertButton(frame, (int32)i, labels[i],
			i + 1 == labels.size());
		fButtons.push_back(button);
		background->AddChild(button);
	}
	// No close box, but the keyboard's close is there.
	AddShortcut('W', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED));
}

BAlert::~BAlert()
{
	// The alert owns the invoker passed to Go, so it must be on the heap and must not be deleted
	// by the caller.
	delete fInvoker;
	if (fResult != nullptr)
		fResult->Give(-1);
}

BTextView* BAlert::TextView() const
{
	return fTextView;
}

int32 BAlert::CountButtons() const
{
	return (int32)fButtons.size();
}

alert_type BAlert::Type() const
{
	return fType;
}

int32 BAlert::Go()
{
	// The local reference keeps the semaphore and the answer alive after the window has deleted
	// itself; no member may be touched once Go(NULL) has returned.
	std::shared_ptr<Result> result = std::make_shared<Result>();
	fResult = result;
	Go(NULL);
	// The alert may be gone from here on.
	if (BPrivate::IsGuiThread())
		BPrivate::PumpUntil([&result] { return result->done.load(); });
	else
		acquire_sem(result->sem);
	return result->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	if (!Lock())
		return B_ERROR;
	fInvoker = invoker;
	// Shown once it is sized for its text as styled by now.
	BPrivate::FitAlertToText(fLink, fType == B_EMPTY_ALERT ? (int)kMargin : (int)kIconSpace,
		fWidth);
	// Starts the window's thread while it stays hidden.
	Hide();
	Show();
	Unlock();
	return B_OK;
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Enter and Escape are taken here, before the message reaches its handler, so they work
	// whichever view has the focus.
	if (message->what == B_KEY_DOWN) {
		int32 button = _ButtonForKey(message);
		if (button >= 0) {
			_Answer(button);
			return;
		}
	}
	BWindow::DispatchMessage(message, handler);
}

int32 BAlert::_ButtonForKey(BMessage* keyDown) const
{
	const char* bytes = keyDown->FindString("bytes");
	int32 modifiers = keyDown->FindInt32("modifiers");
	// Only a single byte without Command, Control or Option counts; a longer UTF-8 character has a
	// second byte and is passed on. With one button, Enter and Escape both give index 0.
	if (fButtons.empty() || bytes == NULL || bytes[0] == '\0' || bytes[1] != '\0'
		|| (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
		return -1;
	if (bytes[0] == B_ENTER)
		return (int32)fButtons.size() - 1;
	if (bytes[0] == B_ESCAPE)
		return 0;
	return -1;
}

void BAlert::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgButton:
			_Answer(message->FindInt32("which"));
			return;
		case kMsgLayout: {
			BRect frame = message->FindRect("frame");
			MoveTo(frame.LeftTop());
			ResizeTo(frame.Width(), frame.Height());
			// The views are placed after the window has taken its new size, which
			// moves them by their resizing modes first.
			BMessage place(*message);
			place.what = kMsgPlace;
			PostMessage(&place);
			return;
		}
		case kMsgPlace: {
			// The background covers the whole window at its new size.
			if (BView* background = ChildAt(0))
				background->ResizeTo(Bounds().Width(), Bounds().Height());
			BRect text = message->FindRect("text");
			fTextView->MoveTo(text.LeftTop());
			fTextView->ResizeTo(text.Width(), text.Height());
			fTextView->SetTextRect(fTextView->Bounds());
			BRect button;
			// Stops at the first missing rectangle, so a button without one stays where it was.
			for (int32 i = 0; i < (int32)fButtons.size()
					&& message->FindRect("button", i, &button) == B_OK; i++) {
				fButtons[i]->MoveTo(button.LeftTop());
				fButtons[i]->ResizeTo(button.Width(), button.Height());
			}
			if (IsHidden())
				Show();
			return;
		}
	}
	BWindow::MessageReceived(message);
}

void BAlert::_Answer(int32 which)
{
	// Presses already queued when the first one is handled end here, so the invoker sends at most
	// one answer.
	if (fAnswered)
		return;
	fAnswered = true;
	if (fInvoker != NULL && fInvoker->Message() != NULL) {
		// "which" goes into a copy, so the invoker's model message stays unchanged.
		BMessage answer(*fInvoker->Message());
		answer.AddInt32("which", which);
		fInvoker->Invoke(&answer);
	}
	if (fResult != nullptr)
		fResult->Give(which);
	Quit();
}

bool BAlert::QuitRequested()
{
	// Closed without a button (the application is quitting): no answer is sent.
	fAnswered = true;
	if (fResult != nullptr)
		fResult->Give(-1);
	return true;
}
