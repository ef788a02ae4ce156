/* What the alert and its widgets share: the messages the widgets send the alert, the box's
   layout, and the views that stand for its Qt widgets. */
#ifndef _ALERT_PEER_PRIVATE_H
#define _ALERT_PEER_PRIVATE_H

#include <Alert.h>
#include <View.h>

#include <memory>

namespace BPrivate {

class WindowLink;

namespace AlertLayout {

// To the alert: a button was pressed ("which"); the box's sizes for its text ("frame",
// "text", "button" for each); and those sizes again once the window has taken its own.
enum { kMsgButton = '_ALB', kMsgLayout = '_ALL', kMsgPlace = '_ALP' };

constexpr float kWidth = 310;
constexpr float kMargin = 10;
constexpr float kIconSpace = 55;

}  // namespace AlertLayout

// A push button that reports its index when pressed, and the icon of the alert's type.
BView* NewAlertButton(BRect frame, int32 index, const char* label, bool isDefault);
BView* NewAlertIcon(BRect frame, alert_type type);

// Measures the box for its text, as styled by then, and its buttons once their widgets
// exist, on the GUI thread: the text keeps its lines whole (wider than the usual box if a
// line needs it, never wider than the screen). The window gets the sizes as kMsgLayout and
// applies them on its own thread, so its views and backing store follow.
void FitAlertToText(std::shared_ptr<WindowLink> link, int textLeft, button_width rule);

}  // namespace BPrivate

#endif
