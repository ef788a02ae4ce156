/* The clock running in the terminal: a frame every 100 ms, drawn as the changed cells only;
   keys and signals answered between frames and during the sequencer's pauses. */
#ifndef TERMINAL_CLOCK_H
#define TERMINAL_CLOCK_H

#include "FaceCells.h"
#include "KeyReader.h"
#include "ScreenWriter.h"
#include "SharedSettings.h"
#include "TermCaps.h"
#include "TermPalette.h"
#include "Terminal.h"

#include <ClockFace.h>

#include <functional>
#include <optional>
#include <string>

class TerminalClock {
public:
	// On a terminal already entered, starting from the stored options.
	TerminalClock(Terminal& terminal, TermCaps caps, const ClockOptions& options,
		std::function<time_t()> now);

	// Runs until a key or a signal asks to quit (the terminal is then still entered);
	// the signal that did, or 0 for a key or a terminal that went away.
	int Run();

	// The options as the keys left them.
	ClockOptions Options() const;

private:
	// Answers keys and signals until the time has passed or a quit is asked for; also the
	// face's pause, so that the clock stays responsive during it.
	void Wait(bigtime_t microseconds);
	void ReadKeys();
	void AnswerSignals();
	void Apply(Key key);
	void StepColors();
	void Refit();
	void Draw();

	Terminal& fTerminal;
	TermCaps fCaps;
	KeyReader fKeys;
	bigtime_t fEscapeDeadline = 0;
	FaceCells fCells;
	ScreenWriter fWriter;
	std::optional<TermPalette> fPalette;
	uint8 fPaletteBackground = 0;
	uint8 fPaletteDigit = 0;
	std::string fOutput;
	bool fQuit = false;
	int fQuitSignal = 0;
	bool fRefit = true;
	// Colour steps wait for the next frame: the back buffer must be filled and read with
	// one background.
	int32 fColorSteps = 0;
	bigtime_t fPaused = 0;
	ClockFace fFace;
};

#endif
