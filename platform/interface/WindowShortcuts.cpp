// A window's keyboard shortcuts: kept by the window, known to its widget, which takes the
// presses that match away from the focus widget.
#include <Window.h>

#include <Message.h>

#include "WindowPrivate.h"

#include <algorithm>
#include <cctype>

namespace {

// The modifiers that tell one shortcut from another.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

uint32 ShortcutModifiers(uint32 modifiers)
{
	// Command is implied, so modifiers 0 and B_COMMAND_KEY name the same shortcut; bits outside
	// the mask are dropped.
	return (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
}

}  // namespace

uint32 BPrivate::FoldShortcutKey(uint32 key)
{
	// 'S' (83) becomes 's' (115); from 128 up the key passes unchanged, beyond what tolower is
	// sure to accept.
	return key < 128 ? (uint32)std::tolower((int)key) : key;
}

void BPrivate::ShortcutKeys::Add(uint32 key, uint32 modifiers)
{
	std::lock_guard<std::mutex> guard(fLock);
	fKeys.emplace_back(key, modifiers);
}

void BPrivate::ShortcutKeys::Remove(uint32 key, uint32 modifiers)
{
	// The GUI thread matches key presses against this list while the window changes it.
	std::lock_guard<std::mutex> guard(fLock);
	// Compares exactly, so the pair must be folded and masked just as it was for Add.
	fKeys.erase(std::remove(fKeys.begin(), fKeys.end(), std::make_pair(key, modifiers)),
		fKeys.end());
}

bool BPrivate::ShortcutKeys::Match(uint32 foldedKey, uint32 modifiers) const
{
	if ((modifiers & B_COMMAND_KEY) == 0 || foldedKey == 0)
		return false;
	std::lock_guard<std::mutex> guard(fLock);
	for (auto& [key, shortcutModifiers] : fKeys) {
		if (key == foldedKey
			&& (shortcutModifiers & kShortcutModifiers) == (modifiers & kShortcutModifiers))
			return true;
	}
	return false;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, NULL);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == NULL)
		return;
	key = BPrivate::FoldShortcutKey(key);
	modifiers = ShortcutModifiers(modifiers);
	// Drops an earlier shortcut on the same keys and its message, so each combination has at most
	// one entry.
	RemoveShortcut(key, modifiers);
	BMessenger elsewhere;
	// A target in another looper is reached through a messenger; otherwise the messenger stays
	// invalid and _HandleShortcut posts through this window.
	if (target != NULL && target->Looper() != NULL && target->Looper() != this)
		elsewhere = BMessenger(target);
	// The message belongs to the window from here on: RemoveShortcut deletes it.
	fShortcuts.push_back(Shortcut{key, modifiers, message, target, elsewhere});
	fLink->Shortcuts().Add(key, modifiers);
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = BPrivate::FoldShortcutKey(key);
	modifiers = ShortcutModifiers(modifiers);
	for (auto it = fShortcuts.begin(); it != fShortcuts.end(); ++it) {
		if (it->key == key && it->modifiers == modifiers) {
			delete it->message;
			fShortcuts.erase(it);
			// The erase has invalidated the iterator, so the loop must not go on.
			break;
		}
	}
	fLink->Shortcuts().Remove(key, modifiers);
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
	key = BPrivate::FoldShortcutKey(key);
	modifiers = ShortcutModifiers(modifiers);
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}

// Looks the press up again from the fields the widget's HandleKey filled in, on the window's own
// list, which holds the message and target that the widget's list lacks.
bool BWindow::_HandleShortcut(BMessage* message)
{
	int32 modifiers = 0;
	int32 key = 0;
	message->FindInt32("modifiers", &modifiers);
	message->FindInt32("raw_char", &key);
	if ((modifiers & B_COMMAND_KEY) == 0 || key == 0)
		return false;
	for (Shortcut& shortcut : fShortcuts) {
		// Shift+Command+S arrives as raw_char 's' with both modifiers, and so does not match a
		// shortcut added as 'S' with Command alone.
		if (shortcut.key == BPrivate::FoldShortcutKey((uint32)key)
			&& (shortcut.modifiers & kShortcutModifiers) == ((uint32)modifiers & kShortcutModifiers)) {
			if (shortcut.elsewhere.IsValid())
				shortcut.elsewhere.SendMessage(shortcut.message);
			else
				PostUnchecked(shortcut.message, shortcut.target != NULL ? shortcut.target : this);
			return true;
		}
	}
	return false;
}
