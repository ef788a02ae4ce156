/* Message codes of the application kit. */
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

enum {
	B_ABOUT_REQUESTED = '_ABR',
	B_QUIT_REQUESTED = '_QRQ',
	B_ARGV_RECEIVED = '_ARG',
	B_READY_TO_RUN = '_RTR',
	B_SILENT_RELAUNCH = '_AE2',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_PULSE = '_PUL',
	B_REFS_RECEIVED = '_RRC',
	B_WINDOW_ACTIVATED = '_ACT',
	B_WINDOW_MOVED = '_WMV',
	B_WINDOW_RESIZED = '_WRS',
	B_TRASH_TARGET = '_TTG',
	B_SIMPLE_DATA = 'DATA',
	B_ARCHIVED_OBJECT = 'ARCV',
	B_NO_REPLY = 'NONE',
	B_REPLY = 'RPLY',
	B_MESSAGE_NOT_UNDERSTOOD = 'MNOT',
	// This system's own: to a watcher of the desktop's background (BScreen), when another
	// picture is set or the picture is taken away.
	B_DESKTOP_BACKGROUND_CHANGED = '_DBC'
};

#endif
