/*
 * Copies a menu tree into plain entries and builds Qt menus from such entries. Entries keep the
 * order of the items, so a path of indices reported from the Qt side finds the same item in an
 * unchanged model.
 */
#include "MenuSnapshotPrivate.h"

#include <Menu.h>
#include <MenuItem.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace BPrivate {

std::vector<MenuEntry> SnapshotMenu(const BMenu* menu)
{
	std::vector<MenuEntry> entries;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		// In radio mode unmarked items are checkable too; elsewhere only a marked one is.
		MenuEntry entry{QString::fromUtf8(item->Label()), item->IsMarked(), item->IsEnabled(),
			menu->IsRadioMode() || item->IsMarked(), item->Submenu() != NULL, {}};
		if (item->Submenu() != NULL)
			entry.children = SnapshotMenu(item->Submenu());
		entries.push_back(entry);
	}
	return entries;
}

void FillMenu(QWidget* menu, const std::vector<MenuEntry>& entries, std::vector<int32> path,
	const MenuChooser& choose)
{
	for (size_t i = 0; i < entries.size(); i++) {
		const MenuEntry& entry = entries[i];
		std::vector<int32> at = path;
		at.push_back((int32)i);
		if (entry.submenu) {
			QMenu* sub = new QMenu(entry.label, menu);
			sub->setEnabled(entry.enabled);
			FillMenu(sub, entry.children, at, choose);
			if (auto* bar = qobject_cast<QMenuBar*>(menu))
				bar->addMenu(sub);
			else
				static_cast<QMenu*>(menu)->addMenu(sub);
			continue;
		}
		QAction* action = new QAction(entry.label, menu);
		action->setEnabled(entry.enabled);
		action->setCheckable(entry.checkable);
		action->setChecked(entry.marked);
		// The path is captured by value, as it must outlive this loop.
		QObject::connect(action, &QAction::triggered, action, [choose, at] { choose(at); });
		menu->addAction(action);
	}
}

}
