/*
 * Reduces a window's type to a role once, in the constructor, and answers every later question
 * about boxes and sizing from that role and the raw flags; the type itself is not kept.
 */
#include "WindowKindPrivate.h"

namespace BPrivate {

namespace {

WindowKind::Role RoleOf(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW:
			return WindowKind::kDialog;
		case B_FLOATING_WINDOW:
			return WindowKind::kUtility;
		case B_BORDERED_WINDOW:
		case B_UNTYPED_WINDOW:
			return WindowKind::kBorderless;
		case B_DESKTOP_WINDOW:
			return WindowKind::kDesktop;
		default:
			return WindowKind::kNormal;
	}
}

}  // namespace

WindowKind::WindowKind(window_type type, uint32 flags)
	: fRole(RoleOf(type)), fFlags(flags)
{
}

bool WindowKind::HasCloseBox() const
{
	return IsDecorated() && (fFlags & B_NOT_CLOSABLE) == 0;
}

bool WindowKind::HasZoomBox() const
{
	// B_NOT_RESIZABLE alone also takes the zoom box away.
	return IsDecorated() && (fFlags & (B_NOT_ZOOMABLE | B_NOT_RESIZABLE)) == 0;
}

bool WindowKind::HasMinimizeBox() const
{
	return IsDecorated() && fRole != kDialog && (fFlags & B_NOT_MINIMIZABLE) == 0;
}

bool WindowKind::IsFixedSize() const
{
	return fRole == kDesktop || (fFlags & B_NOT_RESIZABLE) != 0;
}

}  // namespace BPrivate
