/* The keys of a window's shortcuts as its widget needs them (WindowShortcuts.cpp): set on the
   window's thread, asked on the GUI thread at every key press, which the widget takes away
   from the focus widget when they match. */
#ifndef _SHORTCUT_KEYS_PRIVATE_H
#define _SHORTCUT_KEYS_PRIVATE_H

#include <SupportDefs.h>

#include <mutex>
#include <utility>
#include <vector>

namespace BPrivate {

// A shortcut's key as windows compare it: ASCII without case.
uint32 FoldShortcutKey(uint32 key);

class ShortcutKeys {
public:
	// The key folded, and the modifiers as the window keeps them.
	void Add(uint32 key, uint32 modifiers);
	void Remove(uint32 key, uint32 modifiers);
	// Whether the keys are one of the shortcuts; any thread.
	bool Match(uint32 foldedKey, uint32 modifiers) const;

private:
	mutable std::mutex fLock;
	std::vector<std::pair<uint32, uint32>> fKeys;
};

}  // namespace BPrivate

#endif
