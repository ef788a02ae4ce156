// The store as libprefs.so.1 holds it: the add-on others bind to forwards to none.
#include "AddOnForwarding.h"

const AddOnForwarding gAddOnForwarding = {};
