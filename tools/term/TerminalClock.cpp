/*
 * Runs the clock's frame loop: apply queued colour steps, refit if asked, tick the face, write the
 * changed cells, wait out the frame. Input is read only inside Wait, which the face's pause also
 * calls, so keys and signals can arrive in the middle of a tick. Quits, resizes and colour steps
 * are therefore left in fields for the loop to pick up, while the date and army time keys act on
 * the face at once.
 */
#include "TerminalClock.h"

#include "TerminalSignals.h"

#include <MenuColors.h>

#include <Bitmap.h>
#include <OS.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr bigtime_t kFrameInterval = 100000;

FaceClock face_clock(std::function<time_t()> now, std::function<void(bigtime_t)> pause)
{
	FaceClock clock;
	clock.now = std::move(now);
	clock.sleep = std::move(pause);
	return clock;
}

}  // namespace

// The face's pause captures this, so the object must stay where it was built. The terminal is held
// by reference and must outlive the clock.
TerminalClock::TerminalClock(Terminal& terminal, TermCaps caps, const ClockOptions& options,
	std::function<time_t()> now)
	:
	fTerminal(terminal),
	fCaps(caps),
	fWriter(caps),
	fFace(BRect(0, 0, kFacePixelWidth - 1, kFacePixelHeight - 1), options.colorName,
		options.armyTime, face_clock(std::move(now), [this](bigtime_t microseconds) {
			fPaused += microseconds;
			Wait(microseconds);
		}))
{
}

ClockOptions TerminalClock::Options() const
{
	ClockOptions options;
	fFace.GetColorName(options.colorName, sizeof(options.colorName));
	options.armyTime = fFace.ArmyTime();
	return options;
}

int TerminalClock::Run()
{
	while (!fQuit) {
		const bigtime_t started = system_time();
		fPaused = 0;
		StepColors();
		if (fRefit)
			Refit();
		fFace.Tick();
		if (fQuit)
			break;
		Draw();
		// Pauses lengthen the frame instead of eating its interval: with a pause of 250000 and
		// 20000 of work, 350000 - 270000 leaves 80000 to wait. A late frame gives a negative time,
		// which Wait takes as a single look at the input.
		Wait(started + fPaused + kFrameInterval - system_time());
	}
	// A colour chosen just before the quit counts too.
	StepColors();
	return fQuitSignal;
}

void TerminalClock::StepColors()
{
	// Each step starts from the name the face holds now, so three presses move three colours on.
	for (; fColorSteps > 0; fColorSteps--) {
		char name[sizeof(ClockOptions::colorName)];
		fFace.GetColorName(name, sizeof(name));
		fFace.SetNumberColor(next_menu_color(name));
	}
}

void TerminalClock::Refit()
{
	fRefit = false;
	int32 columns, rows;
	if (!Terminal::Size(&columns, &rows)) {
		columns = 80;
		rows = 24;
	}
	fCells.Resize(columns, rows);
	// After a resize or a suspension the screen no longer matches what the writer last sent.
	fWriter.Invalidate();
}

void TerminalClock::Draw()
{
	const uint8 background = fFace.BackgroundIndex();
	const uint8 digit = fFace.DigitIndex();
	// The palette is empty before the first frame, and is rebuilt only when one of the two indices
	// changes.
	if (!fPalette || background != fPaletteBackground || digit != fPaletteDigit) {
		fPalette.emplace(fCaps.depth, background, digit);
		fPaletteBackground = background;
		fPaletteDigit = digit;
	}
	const CellGrid& grid = fCells.Compose(*fFace.BackBuffer(), background, digit);
	fOutput.clear();
	fWriter.Update(grid, *fPalette, &fOutput);
	if (fOutput.empty())
		return;
	switch (Terminal::Write(fOutput)) {
		case Terminal::Written::kAll:
			break;
		case Terminal::Written::kInterrupted:
			// Part of the frame is out: the next one is written whole.
			fWriter.Invalidate();
			break;
		case Terminal::Written::kGone:
			fQuit = true;
			break;
	}
}

void TerminalClock::Wait(bigtime_t microseconds)
{
	const bigtime_t until = system_time() + microseconds;
	// At least one look at the keys and signals, even when the time is already up: a
	// machine too slow for the frame rate must not stop reading them.
	for (bool first = true; !fQuit; first = false) {
		const bigtime_t now = system_time();
		// A lone Escape looks like the start of a longer key sequence until its deadline passes
		// with nothing more read.
		if (fKeys.EscapePending() && now >= fEscapeDeadline) {
			std::vector<Key> keys;
			fKeys.Flush(&keys);
			for (Key key : keys)
				Apply(key);
			if (fQuit)
				return;
		}
		// The nearer of the two times wins: with 80 ms of the wait left and the Escape due in 30,
		// poll gets 30.
		bigtime_t left = until - now;
		if (fKeys.EscapePending() && fEscapeDeadline - now < left)
			left = fEscapeDeadline - now;
		if (left <= 0 && !first)
			return;
		struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signal_fd(), POLLIN, 0}};
		// Rounded up, so that the wait never ends just short of its time and spins.
		const int result = poll(fds, 2, left > 0 ? (int)((left + 999) / 1000) : 0);
		// EINTR is no failure: a handler ran, and its byte is waiting in the pipe.
		if (result < 0 && errno != EINTR) {
			fQuit = true;
			return;
		}
		AnswerSignals();
		// A hang-up or error also goes to ReadKeys, where the failing read turns it into a quit.
		if (result > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
			ReadKeys();
	}
}

void TerminalClock::ReadKeys()
{
	char bytes[64];
	const ssize_t count = read(STDIN_FILENO, bytes, sizeof(bytes));
	if (count <= 0) {
		// End of input, or a terminal that hung up.
		if (count == 0 || errno != EINTR)
			fQuit = true;
		return;
	}
	std::vector<Key> keys;
	fKeys.Feed(bytes, (size_t)count, &keys);
	if (fKeys.EscapePending())
		fEscapeDeadline = system_time() + kEscapeWait;
	for (Key key : keys)
		Apply(key);
}

void TerminalClock::Apply(Key key)
{
	switch (key) {
		case Key::kQuit:
			fQuit = true;
			break;
		case Key::kShowDate:
			fFace.SetDisplayState(kStateDate);
			break;
		case Key::kToggleArmyTime:
			fFace.SetArmyTime(!fFace.ArmyTime());
			break;
		case Key::kNextColor:
			fColorSteps++;
			break;
	}
}

void TerminalClock::AnswerSignals()
{
	for (int signal = take_terminal_signal(); signal != 0; signal = take_terminal_signal()) {
		switch (signal) {
			case SIGWINCH:
				fRefit = true;
				break;
			case SIGTSTP:
				// Stopped with the terminal as it was; taken back on SIGCONT.
				fTerminal.Leave();
				// SIGSTOP cannot be caught, so the process halts here; once continued, the SIGCONT
				// byte is taken from the pipe like the others.
				raise(SIGSTOP);
				break;
			case SIGCONT:
				fTerminal.Enter();
				fRefit = true;
				break;
			default:
				fQuit = true;
				// Draining goes on after a quit signal, so of two different ones waiting the later
				// is reported.
				fQuitSignal = signal;
				break;
		}
	}
}
