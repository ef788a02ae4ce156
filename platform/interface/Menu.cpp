/*
 * Keeps the tree of menus and items as a plain model: a menu owns its items, an item owns its
 * submenu, and back pointers lead from item to menu and from a submenu to the item that opens it.
 * The setters change the model first and then call MenuChanged, which climbs those back pointers
 * until an override acts on it. Invoke climbs the same way to find a window when the item has no
 * target of its own.
 */
#include <Menu.h>
#include <MenuItem.h>

#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <string.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, NULL), fLabel(label != NULL ? label : ""), fShortcut(shortcut),
	  fModifiers(modifiers), fMarked(false), fEnabled(true), fSubmenu(NULL), fMenu(NULL)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, NULL), fShortcut(0), fModifiers(0), fMarked(false), fEnabled(true),
	  fSubmenu(submenu), fMenu(NULL)
{
	if (submenu != NULL) {
		fLabel = submenu->Name() != NULL ? submenu->Name() : "";
		// The back link is what Supermenu climbs by, and AddItem refuses a submenu that already
		// has one.
		submenu->fSuperitem = this;
	}
}

BMenuItem::~BMenuItem()
{
	// The submenu deletes its own items in turn, so the whole branch below goes with this item.
	delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	if (fMenu != NULL)
		fMenu->MenuChanged();
}

const char* BMenuItem::Label() const
{
	// The marked item may itself open such a submenu, so this can go down several levels. With
	// nothing marked, the item's own label is used.
	if (fSubmenu != NULL && fSubmenu->IsLabelFromMarked()) {
		if (BMenuItem* marked = fSubmenu->FindMarked())
			return marked->Label();
	}
	return fLabel.c_str();
}

void BMenuItem::SetMarked(bool marked)
{
	// Clears every mark, this item's included, before the new one is set below. The fields are
	// written directly so that MenuChanged runs once and not once for each item.
	if (marked && fMenu != NULL && fMenu->IsRadioMode()) {
		for (BMenuItem* other : fMenu->fItems)
			other->fMarked = false;
	}
	fMarked = marked;
	if (fMenu != NULL)
		fMenu->MenuChanged();
}

bool BMenuItem::IsMarked() const
{
	return fMarked;
}

void BMenuItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	if (fMenu != NULL)
		fMenu->MenuChanged();
}

bool BMenuItem::IsEnabled() const
{
	return fEnabled;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fMenu;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	// A message passed in wins over the model message; with neither there is nothing to send.
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields go into a copy, otherwise the model message would gain another "when" with each
	// choice.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("index", fMenu != NULL ? fMenu->IndexOf(this) : -1);
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	// Without a target the item speaks to the window its menu is shown in.
	for (BMenu* menu = fMenu; menu != NULL; menu = menu->Supermenu()) {
		if (menu->Window() != NULL)
			return menu->Window()->PostMessage(&copy);
	}
	return B_BAD_VALUE;
}

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, B_WILL_DRAW),
	  fLayout(layout), fRadioMode(false), fLabelFromMarked(false), fSuperitem(NULL)
{
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems) {
		// An item's destructor that calls a setter then finds no menu to notify.
		item->fMenu = NULL;
		delete item;
	}
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item sits in one menu at most. An index equal to the count appends: with 3 items, 0 to 3
	// are accepted. On false the caller still owns the item.
	if (item == NULL || item->fMenu != NULL || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// A radio menu keeps one mark.
	if (fRadioMode && item->fMarked) {
		// The newcomer's mark wins over the one already there.
		for (BMenuItem* other : fItems) {
			if (other != item)
				other->fMarked = false;
		}
	}
	MenuChanged();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	if (submenu == NULL || submenu->fSuperitem != NULL)
		return false;
	return AddItem(new BMenuItem(submenu));
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	// The pointer is compared before it is followed, so NULL or another menu's item just gives
	// false. A removed item is not deleted; it belongs to the caller again.
	auto it = std::find(fItems.begin(), fItems.end(), item);
	if (it == fItems.end())
		return false;
	fItems.erase(it);
	item->fMenu = NULL;
	MenuChanged();
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != NULL)
		RemoveItem(item);
	return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}

int32 BMenu::CountItems() const
{
	return (int32)fItems.size();
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : (int32)(it - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	for (BMenuItem* item : fItems) {
		// Compares the label as shown, which may come from a marked item below. An item is tested
		// before its submenu, and the first match in that order wins.
		if (strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != NULL) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return NULL;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return NULL;
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	MenuChanged();
}

bool BMenu::IsRadioMode() const
{
	return fRadioMode;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	MenuChanged();
}

bool BMenu::IsLabelFromMarked() const
{
	return fLabelFromMarked;
}

menu_layout BMenu::Layout() const
{
	return fLayout;
}

BMenuItem* BMenu::Superitem() const
{
	return fSuperitem;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != NULL ? fSuperitem->Menu() : NULL;
}

void BMenu::MenuChanged()
{
	// A plain menu shows nothing itself and only passes the news up; the climb ends at a menu that
	// no item opens.
	if (BMenu* above = Supermenu())
		above->MenuChanged();
}
