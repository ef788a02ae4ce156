/* What a Qt menu shows of a menu's model: taken on the looper's thread, shown on the GUI
   thread, so the Qt side never reads a BMenu. */
#ifndef _MENU_SNAPSHOT_PRIVATE_H
#define _MENU_SNAPSHOT_PRIVATE_H

#include <SupportDefs.h>

#include <QString>

#include <functional>
#include <vector>

class BMenu;
class QWidget;

namespace BPrivate {

struct MenuEntry {
	QString label;
	bool marked;
	bool enabled;
	bool checkable;
	bool submenu;
	std::vector<MenuEntry> children;
};

// The items of the menu and of its submenus, as they are now.
std::vector<MenuEntry> SnapshotMenu(const BMenu* menu);

// Called with the indices, from the top menu down, of the item the user chose.
using MenuChooser = std::function<void(const std::vector<int32>&)>;

// GUI thread: adds the entries to a QMenu or QMenuBar; path is where menu stands.
void FillMenu(QWidget* menu, const std::vector<MenuEntry>& entries, std::vector<int32> path,
	const MenuChooser& choose);

}

#endif
