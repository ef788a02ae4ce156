/* SIGTERM and SIGINT end the shelf as its close box does, so that it keeps what it shows. */
#ifndef QUIT_ON_SIGNAL_H
#define QUIT_ON_SIGNAL_H

// First thing in main, before any thread is made: every thread made later inherits the
// blocked signals, so that only the waiting thread sees them.
void BlockQuitSignals();

// Once the application exists: a thread waits for the signals and asks the application
// to quit at each one.
void QuitOnSignals();

#endif
