// What the stand-in libprefs add-on records, and how a test steers it.
#ifndef FIXTURE_CONTROL_H
#define FIXTURE_CONTROL_H

#include <SupportDefs.h>

#include <cstdint>
#include <type_traits>

// How an argument is recorded: pointers by address, numbers widened with their sign.
template<typename T>
uintptr_t
fixture_word(T value)
{
	if constexpr (std::is_pointer_v<T>)
		return reinterpret_cast<uintptr_t>(value);
	else
		return static_cast<uintptr_t>(value);
}

struct FixtureCall {
	char function[32];
	int32 argumentCount;
	uintptr_t arguments[5];
};

extern "C" {
// The code every status-returning entry answers with from now on.
typedef void (*FixtureAnswerFunc)(status_t result, void* pointerResult);
typedef int32 (*FixtureCallCountFunc)();
typedef const FixtureCall* (*FixtureCallFunc)(int32 index);
// Which build of the add-on this is (its folder's name).
typedef const char* (*FixtureNameFunc)();
}

#endif
