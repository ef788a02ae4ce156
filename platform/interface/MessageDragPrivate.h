/* The receiving end of a dragged message, on a window's widget. */
#ifndef _MESSAGE_DRAG_PRIVATE_H
#define _MESSAGE_DRAG_PRIVATE_H

#include "MessageDrag.h"

#include <QWidget>

#include <functional>

namespace BPrivate {

// GUI thread, for a window's widget: accept dragged messages and hand each drop to post,
// which sends it on to the window.
void AcceptMessageDrops(QWidget* widget, std::function<void(BMessage*)> post);

}

#endif
