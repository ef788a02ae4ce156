/* Dragging a message from one program's window to another's: the flattened message travels
   by the desktop's drag and drop under its own MIME type. The receiving window gets the
   bytes, not a message: the host decides what to make of data from another process. */
#ifndef _MESSAGE_DRAG_H
#define _MESSAGE_DRAG_H

#include <Point.h>
#include <SupportDefs.h>

class BMessage;

namespace BPrivate {

#define B_MESSAGE_MIME_TYPE "application/x-vnd.Be-message"

enum {
	// Posted to the window a message was dropped on: "data" (B_RAW_TYPE) holds the
	// flattened message as it came, "_drop_point_" the drop point on the screen, "where"
	// the same point in the window, and "_drop_offset_" (when the sender gave one) the
	// point of the dragged view under the pointer when the drag began. A drag begun in
	// this same process with a source adds it as the pointer "_drop_source_", to compare
	// with, never to follow: the source may be gone. A drop whose bytes could not be had
	// has no "data" but "error", a line that says why.
	B_MESSAGE_DROPPED = '_MDR'
};

// Dropped data larger than this is not taken.
enum { kMaxDraggedMessageSize = 16 << 20 };

// Any thread, typically a view's MouseDown on its window's thread. Flattens message and
// has the desktop drag it once the pointer, pressed at pressPoint (screen coordinates),
// moves past the drag distance with the primary button still held; a release first, or a
// button already up, drops the request. offset is the grabbed point within the dragged view;
// source (may be NULL) is what a drop in this process is told the drag came from.
status_t BeginMessageDrag(const BMessage& message, BPoint pressPoint, BPoint offset,
	const void* source = NULL);

}

#endif
