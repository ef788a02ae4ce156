/* How an archive's class name becomes the symbol of its Instantiate function. */
#ifndef _INSTANTIATION_PRIVATE_H
#define _INSTANTIATION_PRIVATE_H

#include <string>

namespace BPrivate {

// The longest class name looked up, in bytes.
enum { kMaxClassNameLength = 256 };

// The Itanium (GCC 4 and later) name of ClassName::Instantiate(BMessage*), for a name of
// "::"-separated identifiers: "NS::Clock" -> "_ZN2NS5Clock11InstantiateEP8BMessage". False,
// and nothing written, for anything else (templates, empty parts, odd characters).
bool InstantiationSymbol(const char* className, std::string* symbol);

}

#endif
