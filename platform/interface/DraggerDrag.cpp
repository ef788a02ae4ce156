// The dragger's press: the drag of the target's archive, or the handle's menu.
#include <Dragger.h>

#include "MessageDrag.h"

#include <AppDefs.h>
#include <Message.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <string>

void BDragger::MouseDown(BPoint where)
{
	BWindow* window = Window();
	if (fTarget == NULL || window == NULL)
		return;
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = window->CurrentMessage())
		current->FindInt32("buttons", &buttons);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		_ShowMenu(where);
		return;
	}
	if ((buttons & B_PRIMARY_MOUSE_BUTTON) == 0)
		return;

	// The window is locked while it dispatches this press, so the target holds still.
	BMessage archive;
	if (fTarget->Archive(&archive, true) != B_OK)
		return;
	BPoint screen = ConvertToScreen(where);
	BPrivate::BeginMessageDrag(archive, screen, fTarget->ConvertFromScreen(screen), fTarget);
}

void BDragger::_ShowMenu(BPoint where)
{
	// The menu sends its choice later, when this press and perhaps the target are over.
	BPopUpMenu menu("dragger", false, false);
	std::string about = "About";
	if (fTarget->Name() != NULL && fTarget->Name()[0] != '\0')
		about += std::string(" ") + fTarget->Name();
	BMenuItem* aboutItem = new BMenuItem(about.c_str(), new BMessage(B_ABOUT_REQUESTED));
	aboutItem->SetTarget(fTarget);
	menu.AddItem(aboutItem);
	if (InShelf()) {
		BMessage* trash = new BMessage(B_TRASH_TARGET);
		trash->AddPointer("replicant", fTarget);
		BMenuItem* removeItem = new BMenuItem("Remove Replicant", trash);
		removeItem->SetTarget(fShelf);
		menu.AddItem(removeItem);
	}
	menu.Go(ConvertToScreen(where), true, true, true);
}
