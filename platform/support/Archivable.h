#ifndef _ARCHIVABLE_H
#define _ARCHIVABLE_H

#include <SupportDefs.h>

class BMessage;

#define B_CLASS_FIELD "class"
#define B_ADD_ON_FIELD "add_on"

class BArchivable {
public:
	BArchivable();
	explicit BArchivable(BMessage* from);
	virtual ~BArchivable();

	// Records the demangled name of the object's dynamic type under "class".
	virtual status_t Archive(BMessage* into, bool deep = true) const;
	static BArchivable* Instantiate(BMessage* from);
};

typedef BArchivable* (*instantiation_func)(BMessage*);

// True when any "class" entry of the archive names className; else errno is set to
// B_MISMATCHED_VALUES.
bool validate_instantiation(BMessage* from, const char* className);

#endif
