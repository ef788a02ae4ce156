/*
 * Shows a menu as a free-standing Qt popup and reports what was chosen. Go snapshots the items and
 * posts the Qt work to the GUI, with a shared Choice to carry the answer back. A waiting call then
 * looks the chosen path up in the menu itself, while an async call returns at once and leaves
 * sending to deliveries copied beforehand.
 */
#include <PopUpMenu.h>

#include <Application.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>

#include "GuiHandOff.h"
#include "MenuSnapshotPrivate.h"
#include "WindowPrivate.h"

#include <QMenu>

#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

using BPrivate::MenuEntry;
using Path = std::vector<int32>;

// What an item sends when it is chosen after Go has returned.
struct Delivery {
	// A copy, so deleting the item does not touch it. The source below is only sent as an address,
	// not followed.
	std::shared_ptr<BMessage> message;
	BMessenger target;
	int32 index;
	const BMenuItem* source;
};

// Keys match the paths that FillMenu reports. Items with a submenu, no message or no valid target
// get no entry.
void CollectDeliveries(const BMenu* menu, const Path& path, std::map<Path, Delivery>* out)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		Path at = path;
		at.push_back(i);
		if (item->Submenu() != NULL) {
			CollectDeliveries(item->Submenu(), at, out);
		} else if (item->Message() != NULL && item->Messenger().IsValid()) {
			(*out)[at] = Delivery{std::make_shared<BMessage>(*item->Message()),
				item->Messenger(), i, item};
		}
	}
}

void Deliver(const Delivery& delivery)
{
	BMessage copy(*delivery.message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", delivery.source);
	copy.AddInt32("index", delivery.index);
	delivery.target.SendMessage(&copy);
}

// The user's answer: the first report counts, later ones (the close after a choice) not.
struct Choice {
	std::mutex lock;
	std::condition_variable answered;
	bool done = false;
	Path path;

	bool Settle(const Path& chosen)
	{
		{
			std::lock_guard<std::mutex> guard(lock);
			// Only the first caller gets true, which is how the chooser knows that it may deliver.
			if (done)
				return false;
			done = true;
			path = chosen;
		}
		// Notified after the lock is released, so the woken thread can take it. WakeGui serves a
		// Go that pumps events instead of waiting on the condition.
		answered.notify_all();
		BPrivate::WakeGui();
		return true;
	}

	bool Done()
	{
		std::lock_guard<std::mutex> guard(lock);
		return done;
	}
};

BMenuItem* ItemAtPath(const BMenu* menu, const Path& path)
{
	BMenuItem* item = NULL;
	for (int32 index : path) {
		// An empty path skips the loop and gives NULL, which stands for no choice.
		if (menu == NULL || (item = menu->ItemAt(index)) == NULL)
			return NULL;
		menu = item->Submenu();
	}
	return item;
}

}  // namespace

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	: BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu()
{
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool, bool async)
{
	// Without an application there is no GUI to show the menu on.
	if (be_app == NULL)
		return NULL;
	std::vector<MenuEntry> entries = BPrivate::SnapshotMenu(this);
	std::map<Path, Delivery> deliveries;
	if (async && deliversMessage)
		CollectDeliveries(this, Path(), &deliveries);
	BFont font;
	GetFont(&font);
	QPoint at((int)std::lround(where.x), (int)std::lround(where.y));
	// Shared, because an async Go returns while the popup still needs it.
	auto choice = std::make_shared<Choice>();

	BPrivate::PostToGui([entries, deliveries, font, at, choice] {
		auto* menu = new QMenu;
		menu->setFont(BPrivate::ToQFont(font));
		BPrivate::FillMenu(menu, entries, Path(), [choice, deliveries](const Path& path) {
			if (!choice->Settle(path))
				return;
			auto it = deliveries.find(path);
			if (it != deliveries.end())
				Deliver(it->second);
		});
		// Qt hides the menu before it reports the choice, so the menu goes later and only
		// its end settles on no choice.
		QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
		// After a real choice this call finds the answer settled and changes nothing.
		QObject::connect(menu, &QObject::destroyed, [choice] { choice->Settle(Path()); });
		menu->popup(at);
	});
	if (async)
		return NULL;

	// Blocking here would stop the very thread that has to show the menu, so it pumps events.
	if (BPrivate::IsGuiThread()) {
		BPrivate::PumpUntil([&choice] { return choice->Done(); });
	} else {
		std::unique_lock<std::mutex> guard(choice->lock);
		choice->answered.wait(guard, [&choice] { return choice->done; });
	}
	// The path is read without the lock, since it is written once, before done is seen.
	BMenuItem* item = ItemAtPath(this, choice->path);
	if (item != NULL && deliversMessage)
		item->Invoke();
	return item;
}
