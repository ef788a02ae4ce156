#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>

#include <string>

class BMenu;

class BMenuItem : public BInvoker {
public:
	// Takes the message. shortcut and modifiers are recorded only.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// An item that opens a submenu, labelled with the menu's name; takes the menu.
	explicit BMenuItem(BMenu* submenu, BMessage* message = NULL);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	// The menu's marked item's label for a submenu shown by its marked item.
	const char* Label() const;
	// In a menu in radio mode, marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	bool IsMarked() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	char Shortcut(uint32* modifiers = NULL) const;

	BMenu* Submenu() const;
	BMenu* Menu() const;

	// Sends a copy of message (or the model message) with "when", "source" and "index"
	// added, to the target or, without one, to the menu's window.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	friend class BMenu;

	std::string fLabel;
	char fShortcut;
	uint32 fModifiers;
	bool fMarked;
	bool fEnabled;
	BMenu* fSubmenu;
	BMenu* fMenu;
};

#endif
