/* The signals of a program that holds the terminal. Those it answers in its main loop
   (quit, resize, suspend, continue) arrive as bytes on a pipe that the loop polls; the same
   quit signal a second time, and a crash signal, put the terminal back at once and then
   take their usual course. */
#ifndef TERMINAL_SIGNALS_H
#define TERMINAL_SIGNALS_H

// Installs the handlers; false when the pipe cannot be made.
bool install_terminal_signals();

// The pipe's end to poll for reading.
int terminal_signal_fd();

// The next signal that arrived, or 0 when none is waiting.
int take_terminal_signal();

// The signal's default action, as if no handler had been installed: for a quit by signal,
// after everything is put away, so that the parent sees how the clock ended.
void end_by_signal(int signal);

#endif
