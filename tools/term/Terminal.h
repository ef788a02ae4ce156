/* The terminal the clock runs in, on standard input and output: keys one at a time without
   echo, the alternate screen, the cursor hidden; and everything put back on the way out,
   also from a signal handler. */
#ifndef TERMINAL_H
#define TERMINAL_H

#include <SupportDefs.h>

#include <string>

class Terminal {
public:
	// Standard input and output are both a terminal.
	static bool Available();

	~Terminal() { Leave(); }

	// Takes the terminal over; again after a suspension, it takes it back. Ctrl+C and
	// Ctrl+Z still send their signals. False when the terminal's modes cannot be read.
	bool Enter();
	// Puts back the modes, the screen and the cursor that Enter found; nothing when not
	// entered.
	void Leave();
	bool Entered() const;

	// The window in cells; false when the terminal does not say.
	static bool Size(int32* columns, int32* rows);
	enum class Written {
		kAll,
		kInterrupted,	// by a signal, part of the bytes unwritten
		kGone			// the terminal hung up
	};
	// Writes all of the bytes, through short writes. A signal whose handler does not
	// restart calls stops it, so that a terminal that holds its output (Ctrl+S) cannot
	// keep the clock from quitting.
	static Written Write(const std::string& bytes);
};

// For a crash signal's handler: the same as Leave, with async-signal-safe calls only.
void restore_terminal_from_signal();

#endif
