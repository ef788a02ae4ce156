/* The handle by which a view is dragged out of its window as a replicant: a press and a
   drag carries the target view's archive to wherever it is dropped. A secondary-button
   press asks the target for its About box instead. */
#ifndef _DRAGGER_H
#define _DRAGGER_H

#include <View.h>

class BDragger : public BView {
public:
	// target is the view whose archive is dragged; it is not owned.
	BDragger(BRect frame, BView* target, uint32 resizingMode = B_FOLLOW_NONE,
		uint32 flags = B_WILL_DRAW);
	virtual ~BDragger();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);

	BView* Target() const { return fTarget; }

private:
	BView* fTarget;
};

#endif
