/* The shelf's window: replicants dropped on it are rebuilt and shown, and stored so that the
   next run shows them again. */
#ifndef SHELF_WINDOW_H
#define SHELF_WINDOW_H

#include "ShelfStore.h"

#include <Window.h>

#include <string>
#include <vector>

class ShelfWindow : public BWindow {
public:
	ShelfWindow(BRect frame, ShelfStore store);

	// Rebuilds the stored replicants. Call once, with the window locked.
	void RestoreReplicants();
	int32 CountReplicants() const { return (int32)fReplicants.size(); }

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	struct Replicant {
		BView* view;
		std::string file;
	};

	void _Dropped(BMessage* message);
	// Takes the view in and shows it; the archive it came from is stored again (file empty:
	// as a new file).
	void _Add(BView* view, std::string file);
	status_t _Store(Replicant& replicant);
	void _ReportCount();

	ShelfStore fStore;
	BView* fBackground;
	std::vector<Replicant> fReplicants;
};

#endif
