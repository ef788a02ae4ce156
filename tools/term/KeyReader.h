/* The keys of the terminal clock, out of the bytes a terminal sends. The Escape key sends the
   byte that also starts the sequences of other keys (arrows, function keys): it counts as
   Escape only when nothing follows it within a short wait. */
#ifndef KEY_READER_H
#define KEY_READER_H

#include <SupportDefs.h>

#include <cstddef>
#include <vector>

enum class Key {
	kQuit,				// q or Escape
	kShowDate,			// d
	kToggleArmyTime,	// t
	kNextColor			// c
};

// How long an Escape waits for the rest of a sequence, in microseconds.
constexpr bigtime_t kEscapeWait = 50000;

class KeyReader {
public:
	// Appends the keys that the bytes complete; other keys and sequences are dropped.
	void Feed(const char* bytes, size_t count, std::vector<Key>* keys);
	// An Escape is waiting for what follows it.
	bool EscapePending() const { return fState == State::kEscape; }
	// Nothing followed within the wait: a pending Escape is the Escape key.
	void Flush(std::vector<Key>* keys);

private:
	enum class State {
		kGround,
		kEscape,		// after ESC
		kSequence,		// after ESC [: parameters up to a final byte
		kSingleShift	// after ESC O: one more byte
	};
	State fState = State::kGround;
};

#endif
