// Reads arbitrary bytes as a message. Whatever is accepted must flatten into a message that
// reads back to the very same bytes; whatever is refused must leave the message empty.
#include <Message.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
	if (!condition) {
		fprintf(stderr, "message fuzzer: %s\n", what);
		abort();
	}
}

std::vector<char> flatten(const BMessage& message)
{
	std::vector<char> bytes(message.FlattenedSize());
	check(message.Flatten(bytes.data(), bytes.size()) == B_OK, "Flatten failed");
	return bytes;
}

void exercise(const BMessage& message, int depth)
{
	std::vector<char> first = flatten(message);
	BMessage again;
	check(again.Unflatten(first.data(), first.size()) == B_OK, "own output refused");
	check(again.what == message.what, "what changed");
	check(flatten(again) == first, "flattened bytes changed");
	BMessage copy(message);
	check(flatten(copy) == first, "copy differs");

	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		check(count >= 1, "field without items");
		type_code typeByName;
		check(message.GetInfo(name, &typeByName) == B_OK && typeByName == type,
			"field not found by its name");
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			check(message.FindData(name, type, j, &data, &size) == B_OK && size >= 0,
				"item not found");
			if (type == B_STRING_TYPE) {
				// A string is handed out only when it ends inside its item.
				const char* string = message.FindString(name, j);
				bool closed = memchr(data, '\0', size) != nullptr;
				check((string != nullptr) == closed, "string refused or open");
				check(string == nullptr || strlen(string) < (size_t)size, "open string");
			}
			if (type != B_MESSAGE_TYPE || depth >= 4)
				continue;
			BMessage child;
			if (message.FindMessage(name, j, &child) == B_OK)
				exercise(child, depth + 1);
			else
				check(child.IsEmpty(), "refused child not empty");
		}
	}
}

}	// namespace

// The printer walks every item too; its text is not wanted, its reads are.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	if (freopen("/dev/null", "w", stdout) == nullptr)
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message('full');
	message.AddInt32("stale", 1);
	if (message.Unflatten(reinterpret_cast<const char*>(data), size) != B_OK) {
		check(message.IsEmpty(), "refused message not empty");
		return 0;
	}
	exercise(message, 0);
	message.PrintToStream();
	return 0;
}
