/* The handle by which a view is dragged out of its window as a replicant: a press and a
   drag carries the target view's archive to wherever it is dropped. A secondary-button
   press opens the handle's menu at the pointer: "About" and the target's name, which asks
   the target for its About box, and, while the target is a replicant in a shelf, "Remove
   Replicant", which asks the shelf to take it away. */
#ifndef _DRAGGER_H
#define _DRAGGER_H

#include <Messenger.h>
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

	// A host that keeps the target as a replicant names itself here. "Remove Replicant"
	// then sends the shelf B_TRASH_TARGET with the target as the pointer "replicant" (to
	// compare with the shelf's own, never to follow). A drag of the target names it as the
	// drag's source (see BeginMessageDrag), so a drop on the same shelf can move it.
	void SetShelf(BMessenger shelf);
	bool InShelf() const;

private:
	void _ShowMenu(BPoint where);

	BView* fTarget;
	BMessenger fShelf;
};

#endif
