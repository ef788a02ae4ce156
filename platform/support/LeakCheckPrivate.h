// LEAK_CHECKED is defined in code built with the address sanitizer, whose leak check runs
// when the process ends.
#ifndef _LEAK_CHECK_PRIVATE_H
#define _LEAK_CHECK_PRIVATE_H

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED 1
#endif
#endif

#endif
