/* The shelf's window: replicants dropped on it are rebuilt and shown wholly inside it, and
   stored so that the next run shows them again. A replicant's dragger moves it within the
   shelf, and its menu takes it off. The window keeps its own frame between runs, or covers
   the desktop's work area, following it as it changes, over the wallpaper. */
#ifndef SHELF_WINDOW_H
#define SHELF_WINDOW_H

#include "ShelfStore.h"

#include <Window.h>

#include <string>
#include <vector>

class ShelfWindow : public BWindow {
public:
	// desktop: the desktop's backdrop (frame only picks the screen; an invalid one is the
	// main screen); otherwise a window of that frame that the user may resize. loaded is
	// the frame the store held at start (frame when it held none): another program's frame
	// stored meanwhile stays at quit unless the window's differs from it.
	ShelfWindow(BRect frame, BRect loaded, ShelfStore store, bool desktop);

	// Rebuilds the stored replicants. Call once, with the window locked.
	void RestoreReplicants();
	int32 CountReplicants() const { return (int32)fReplicants.size(); }

	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float width, float height);
	virtual bool QuitRequested();

private:
	struct Replicant {
		BView* view;
		std::string file;
	};

	void _Dropped(BMessage* message);
	void _Move(Replicant& replicant, BPoint to);
	void _Remove(const void* view);
	// Takes the view in at the place given (already inside the shelf) and shows it; its
	// archive is stored again (file empty: as a new file).
	void _Add(BView* view, BRect frame, std::string file);
	status_t _Store(Replicant& replicant);
	// The frame moved to the point (rounded) and then wholly inside the shelf; false when
	// it does not fit, with the refusal reported.
	bool _Place(BRect* frame, BPoint to, const std::string& what);
	void _UpdateSizeLimits();
	void _ReportCount();
	void _ReportPlace(const Replicant& replicant);

	ShelfStore fStore;
	BRect fLoadedFrame;
	bool fDesktop;
	BView* fBackground;
	std::vector<Replicant> fReplicants;
};

#endif
