/*
 * Shows a menu tree in a Qt menu bar and turns the user's choices back into invoked items.
 * MakePeer and MenuChanged each take a snapshot and a new generation number and hand both to Show,
 * which works from the snapshot alone. A choice returns as a message with that number and a path
 * of indices, and PeerEvent follows the path only while the number is current.
 */
#include <MenuBar.h>
#include <MenuItem.h>

#include <Message.h>

#include "GuiHandOff.h"
#include "MenuSnapshotPrivate.h"
#include "WindowPrivate.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using BPrivate::MenuEntry;

void Show(QMenuBar* bar, const std::vector<MenuEntry>& entries, int32 generation,
	const std::shared_ptr<BPrivate::WindowLink>& link, BHandler* self)
{
	// Built anew each time: the old menus and actions go with the old model.
	bar->clear();
	// Clearing the bar does not delete its menus. Only direct children are listed, because a
	// deleted menu takes its nested menus along and their pointers would dangle in the list.
	for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
		delete menu;
	for (QAction* action : bar->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
		delete action;
	BPrivate::FillMenu(bar, entries, {}, [link, self, generation](const std::vector<int32>& path) {
		BMessage report(B_PEER_EVENT);
		report.AddInt32("generation", generation);
		// The indices are added under one name in order, from the bar down.
		for (int32 index : path)
			report.AddInt32("path", index);
		link->Post(&report, self);
	});
	// A bar that fits its items follows their width.
	if (bar->property("beFitWidth").toBool() && bar->parentWidget() != nullptr)
		bar->resize(std::max(bar->sizeHint().width(), 1), bar->height());
}

}

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(name, layout), fResizeToFit(resizeToFit), fBorder(B_BORDER_FRAME), fGeneration(0)
{
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	(void)resizingMode;
}

BMenuBar::~BMenuBar()
{
}

void BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
}

menu_bar_border BMenuBar::Border() const
{
	return fBorder;
}

BPrivate::PeerMaker BMenuBar::MakePeer()
{
	std::vector<MenuEntry> entries = BPrivate::SnapshotMenu(this);
	int32 generation = ++fGeneration;
	std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
	BHandler* self = this;
	// Copied to a local, since naming the member inside the closure would capture this.
	bool fit = fResizeToFit;
	BFont font;
	GetFont(&font);
	return [=](QWidget* parent) -> QWidget* {
		auto* bar = new QMenuBar(parent);
		bar->setNativeMenuBar(false);
		bar->setFont(BPrivate::ToQFont(font));
		bar->setProperty("beFitHeight", fit);
		bar->setProperty("beFitWidth", fit);
		Show(bar, entries, generation, link, self);
		return bar;
	};
}

void BMenuBar::MenuChanged()
{
	// Without a window there is nothing to refresh; MakePeer snapshots the model as it stands when
	// it runs.
	if (Window() == NULL)
		return;
	std::vector<MenuEntry> entries = BPrivate::SnapshotMenu(this);
	int32 generation = ++fGeneration;
	std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
	BHandler* self = this;
	PostToPeer([=](QWidget* widget) {
		if (auto* bar = qobject_cast<QMenuBar*>(widget))
			Show(bar, entries, generation, link, self);
	});
}

void BMenuBar::PeerEvent(BMessage* message)
{
	// A choice made in a menu that has changed since is dropped.
	if (message->FindInt32("generation") != fGeneration)
		return;
	BMenu* menu = this;
	BMenuItem* item = NULL;
	int32 index;
	// A path of 1, 0 means item 1 of the bar, then item 0 of its submenu. A step that leads
	// nowhere drops the choice.
	for (int32 i = 0; message->FindInt32("path", i, &index) == B_OK; i++) {
		if (menu == NULL)
			return;
		item = menu->ItemAt(index);
		if (item == NULL)
			return;
		menu = item->Submenu();
	}
	if (item == NULL || !item->IsEnabled())
		return;
	// The mark moves first, so the target finds the chosen item marked.
	if (item->Menu() != NULL && item->Menu()->IsRadioMode())
		item->SetMarked(true);
	item->Invoke();
}
