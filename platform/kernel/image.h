/* Add-on images: shared objects loaded at run time. Usable from C and C++. */
#ifndef _IMAGE_H
#define _IMAGE_H

#include <OS.h>
#include <limits.h>

typedef enum {
	B_APP_IMAGE = 1,
	B_LIBRARY_IMAGE,
	B_ADD_ON_IMAGE,
	B_SYSTEM_IMAGE
} image_type;

enum {
	B_SYMBOL_TYPE_DATA = 0x1,
	B_SYMBOL_TYPE_TEXT = 0x2,
	B_SYMBOL_TYPE_ANY = 0x5
};

typedef struct {
	image_id id;
	image_type type;
	int32 sequence;
	int32 init_order;
	void* text;
	void* data;
	char name[PATH_MAX];
} image_info;

#ifdef __cplusplus
extern "C" {
#endif

/* A name without '/' is found by the dynamic loader's own rules; a path is loaded as it
   stands. Returns the image id (> 0) or a negative code: B_ENTRY_NOT_FOUND for a path
   that does not exist or a name the loader cannot find, B_NOT_AN_EXECUTABLE for a file
   that does not load. Each call gives a new id. */
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
/* Only symbols the image itself defines, of the kind asked for; else B_MISSING_SYMBOL. */
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
/* Walks the images of the calling process (team 0 or the process id); the running
   executable comes first, as B_APP_IMAGE. B_ERROR after the last image. */
status_t get_next_image_info(team_id team, int32* cookie, image_info* info);

#ifdef __cplusplus
}
#endif

#endif
