// The dragger's press: the drag of the target's archive, or the target's About box.
#include <Dragger.h>

#include "MessageDrag.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

void BDragger::MouseDown(BPoint where)
{
	BWindow* window = Window();
	if (fTarget == NULL || window == NULL)
		return;
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = window->CurrentMessage())
		current->FindInt32("buttons", &buttons);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		BMessage about(B_ABOUT_REQUESTED);
		window->PostMessage(&about, fTarget);
		return;
	}
	if ((buttons & B_PRIMARY_MOUSE_BUTTON) == 0)
		return;

	// The window is locked while it dispatches this press, so the target holds still.
	BMessage archive;
	if (fTarget->Archive(&archive, true) != B_OK)
		return;
	BPoint screen = ConvertToScreen(where);
	BPrivate::BeginMessageDrag(archive, screen, fTarget->ConvertFromScreen(screen));
}
