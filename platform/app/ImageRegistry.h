/* Which program image holds the code of a signature. A registry directory holds one small
   file per signature, at <directory>/<signature in lower case>, whose first line is the
   path of the image: absolute, or relative to the directory the entry lies in (so that an
   installed tree can be moved). Installing a program writes its entry; a host that gets an
   archive from another program looks the archive's "add_on" signature up here. */
#ifndef _IMAGE_REGISTRY_H
#define _IMAGE_REGISTRY_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The longest signature the registry accepts, in bytes.
enum { kMaxSignatureLength = 255 };

// "supertype/subtype": one '/', letters, digits and ".+-_" otherwise, neither part empty
// or starting with '.'. Anything else could name a file outside the registry.
bool IsValidSignature(const char* signature);

// The registry of the installation this library belongs to: "image-registry" in the
// library's own directory (for a platform linked into a program, the program's), where the
// installation and the build tree keep the entries of their own images. Empty when the
// library's file cannot be told.
std::string InstalledImageRegistry();

// Searched in this order, the first entry found deciding: each directory of
// $MORPHODROME_IMAGE_REGISTRY (':'-separated), the installation's own registry (so that a
// host loads images built with the platform it runs on), the user's
// $XDG_DATA_HOME/morphodrome/images (~/.local/share when unset), and each directory of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset) + /morphodrome/images.
std::vector<std::string> ImageRegistryDirectories();

// The image path that one registry directory holds for the signature; the results are
// FindImageForSignature's.
status_t FindImageInRegistry(const char* directory, const char* signature, std::string* path);

// The image path registered for the signature, a relative entry joined to its directory:
// B_OK; B_BAD_VALUE for an invalid signature; B_NAME_NOT_FOUND when no directory has an
// entry; B_BAD_DATA when the first entry found holds no usable path.
status_t FindImageForSignature(const char* signature, std::string* path);

// Writes the entry for signature into directory (made when missing), replacing an older
// one. imagePath must be absolute.
status_t RegisterImage(const char* directory, const char* signature, const char* imagePath);

}

#endif
