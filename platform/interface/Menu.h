/* A list of items. Its model lives here; a menu bar shows it through a Qt menu bar. */
#ifndef _MENU_H
#define _MENU_H

#include <View.h>

#include <vector>

class BMenuItem;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items (and their submenus).
	virtual ~BMenu();

	// The menu takes the item or the submenu.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	BMenuItem* ItemAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindMarked() const;

	// Choosing an item marks it and unmarks the others.
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const;
	// The item that opens this menu shows the marked item's label (else the menu's name).
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const;
	menu_layout Layout() const;
	BMenuItem* Superitem() const;
	BMenu* Supermenu() const;

protected:
	// Something shown changed: the menu bar above shows it anew.
	virtual void MenuChanged();

private:
	friend class BMenuItem;
	friend class BMenuBar;

	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	bool fRadioMode;
	bool fLabelFromMarked;
	BMenuItem* fSuperitem;
};

#endif
