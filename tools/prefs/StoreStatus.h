/* Result codes named for messages: the store's own codes and the platform's. */
#ifndef STORE_STATUS_H
#define STORE_STATUS_H

#include <SupportDefs.h>

#include <string>

// "PREF_ERR_IN_USE", "B_BAD_VALUE"; a code without a name is given as its number.
std::string status_text(status_t status);

#endif
