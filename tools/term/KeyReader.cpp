/*
 * Turns a terminal's bytes into keys with a state machine that looks at one byte at a time. The
 * state outlives a call to Feed, so a sequence split between two reads is still recognised. A lone
 * Escape stays pending after Feed, and only Flush, called once the wait is over, turns it into a
 * key.
 */
#include "KeyReader.h"

namespace {

constexpr char kEscape = 0x1b;

}  // namespace

void KeyReader::Feed(const char* bytes, size_t count, std::vector<Key>* keys)
{
	for (size_t i = 0; i < count; i++) {
		const char c = bytes[i];
		switch (fState) {
			case State::kGround:
				switch (c) {
					case kEscape:
						fState = State::kEscape;
						break;
					case 'q':
					case 'Q':
						keys->push_back(Key::kQuit);
						break;
					case 'd':
					case 'D':
						keys->push_back(Key::kShowDate);
						break;
					case 't':
					case 'T':
						keys->push_back(Key::kToggleArmyTime);
						break;
					case 'c':
					case 'C':
						keys->push_back(Key::kNextColor);
						break;
				}
				break;
			case State::kEscape:
				if (c == '[')
					fState = State::kSequence;
				else if (c == 'O')
					fState = State::kSingleShift;
				else if (c == kEscape)
					keys->push_back(Key::kQuit);	// Escape pressed twice; the second waits
				else
					fState = State::kGround;	// Alt with a key
				break;
			case State::kSequence:
				// Parameters and intermediates are 0x20 to 0x3f; a final byte ends it.
				if (c >= 0x40 && c <= 0x7e)
					fState = State::kGround;
				else if (c == kEscape)
					fState = State::kEscape;
				break;
			case State::kSingleShift:
				// The byte is swallowed whatever it is, so that the last byte of a function key is
				// not taken for a command.
				fState = State::kGround;
				break;
		}
	}
}

void KeyReader::Flush(std::vector<Key>* keys)
{
	if (fState == State::kEscape)
		keys->push_back(Key::kQuit);
	// An unfinished sequence is dropped too, and the next byte starts afresh.
	fState = State::kGround;
}
