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
// The same as the kernel kit's.
typedef int32 image_id;

// True when any "class" entry of the archive names className; else errno is set to
// B_MISMATCHED_VALUES.
bool validate_instantiation(BMessage* from, const char* className);

// Searches the images loaded in the process for className::Instantiate(BMessage*); with a
// signature, only the image registered for it counts. NULL with errno set when none has it.
instantiation_func find_instantiation_func(const char* className, const char* signature);
instantiation_func find_instantiation_func(const char* className);
// Takes "class" and "add_on" from the archive; both must be there.
instantiation_func find_instantiation_func(BMessage* archive);
// Rebuilds the archived object: from a loaded image, or else from the image that the
// archive's "add_on" signature is registered for, loaded as an add-on (its id goes to *id;
// -1 when the function came from the program or its libraries). NULL with errno set when
// the class cannot be found or the function refuses the archive.
BArchivable* instantiate_object(BMessage* from, image_id* id);
BArchivable* instantiate_object(BMessage* from);

#endif
