/* What a window is, decided once from its type and flags when it is made (WindowKind.cpp).
   The window and its widget go by this value rather than by the type: how the window
   manager decorates and stacks the widget, and what the user may do with it. */
#ifndef _WINDOW_KIND_PRIVATE_H
#define _WINDOW_KIND_PRIVATE_H

#include <Window.h>

namespace BPrivate {

class WindowKind {
public:
	// What the types come down to.
	enum Role {
		// Titled and document windows: decorated as their flags allow.
		kNormal,
		// Modal windows, as alerts are: a dialog's decoration, never minimized.
		kDialog,
		// Floating windows: a tool window's decoration.
		kUtility,
		// Bordered and untyped windows: no decoration at all.
		kBorderless,
		// The desktop's backdrop: no decoration, below every other window, on every
		// workspace, over the work area.
		kDesktop
	};

	WindowKind(window_type type, uint32 flags);

	Role GetRole() const { return fRole; }
	bool IsDesktop() const { return fRole == kDesktop; }
	bool IsDecorated() const { return fRole != kBorderless && fRole != kDesktop; }
	// The decoration's boxes, each where the flags allow it. Command+W comes with the close
	// box.
	bool HasCloseBox() const;
	bool HasZoomBox() const;
	bool HasMinimizeBox() const;
	// The user does not resize it: B_NOT_RESIZABLE, or the desktop.
	bool IsFixedSize() const;
	bool AvoidsFocus() const { return (fFlags & B_AVOID_FOCUS) != 0; }

private:
	Role fRole;
	uint32 fFlags;
};

}

#endif
