/* One shelf to a store: a second shelf on the same store would show, after a restart, the
   first one's replicants as well as its own, and a desktop started twice would cover
   itself. The claim is a lock on the file "lock" in the store, held while the object lives;
   it goes with the process, however it ends. */
#ifndef STORE_CLAIM_H
#define STORE_CLAIM_H

#include <SupportDefs.h>

#include <string>

class StoreClaim {
public:
	explicit StoreClaim(const std::string& directory);
	~StoreClaim();
	StoreClaim(const StoreClaim&) = delete;
	StoreClaim& operator=(const StoreClaim&) = delete;

	// B_OK once claimed; B_BUSY while another shelf holds the store.
	status_t InitCheck() const { return fStatus; }

private:
	int fFile;
	status_t fStatus;
};

#endif
