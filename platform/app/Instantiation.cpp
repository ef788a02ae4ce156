// Finding the Instantiate function of an archived class in the images of the process, and
// loading the image that holds it by the archive's "add_on" signature.
#include <Archivable.h>

#include "ImageRegistry.h"
#include "InstantiationPrivate.h"

#include <Errors.h>
#include <Message.h>
#include <image.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace BPrivate {

// Each name part is written as its length followed by its text, so "Clock" becomes "_ZN5Clock"
// before the fixed ending is added.
bool InstantiationSymbol(const char* className, std::string* symbol)
{
	if (className == nullptr || symbol == nullptr)
		return false;
	size_t length = strnlen(className, kMaxClassNameLength + 1);
	if (length == 0 || length > kMaxClassNameLength)
		return false;
	std::string mangled = "_ZN";
	const char* part = className;
	while (true) {
		const char* end = part;
		// No part may be empty or start with a digit, which would run into the length written
		// before it. This also refuses a trailing "::", as the next part then starts at the
		// terminator.
		if (!(isalpha((unsigned char)*end) || *end == '_'))
			return false;
		while (isalnum((unsigned char)*end) || *end == '_')
			end++;
		mangled += std::to_string(end - part);
		mangled.append(part, end - part);
		if (*end == '\0')
			break;
		if (end[0] != ':' || end[1] != ':')
			return false;
		part = end + 2;
	}
	// The ending stands for a member Instantiate (11 letters) taking a BMessage pointer. The
	// return type is not part of such a name, so a match says nothing about it.
	mangled += "11InstantiateEP8BMessage";
	*symbol = mangled;
	return true;
}

}  // namespace BPrivate

using BPrivate::FindImageForSignature;
using BPrivate::InstantiationSymbol;

namespace {

// Compares resolved paths, so links and ".." make no difference. Both files must exist; otherwise
// they count as different.
bool same_file(const char* a, const char* b)
{
	char realA[PATH_MAX];
	char realB[PATH_MAX];
	if (realpath(a, realA) == nullptr || realpath(b, realB) == nullptr)
		return false;
	return strcmp(realA, realB) == 0;
}

bool is_text_symbol(void* address, std::string* file)
{
	Dl_info where;
	const ElfW(Sym)* entry = nullptr;
	if (dladdr1(address, &where, (void**)&entry, RTLD_DL_SYMENT) == 0)
		return false;
	// Data symbols are refused, as the address is going to be called. An address without a symbol
	// entry passes.
	if (entry != nullptr) {
		int kind = ELF64_ST_TYPE(entry->st_info);
		if (kind != STT_FUNC && kind != STT_GNU_IFUNC)
			return false;
	}
	if (file != nullptr)
		*file = where.dli_fname != nullptr ? where.dli_fname : "";
	return true;
}

// The image a symbol of the global scope came from; the executable may be named by a
// relative argv[0] there.
std::string global_image_file(std::string file)
{
	if (file.empty() || file[0] != '/') {
		char buffer[PATH_MAX];
		ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
		if (length > 0)
			return std::string(buffer, length);
	}
	return file;
}

// An image "carries" a signature when the registry names that image for it.
bool image_has_signature(const std::string& file, const char* signature,
	const std::string& registered)
{
	if (signature == nullptr)
		return true;
	// With a signature given but no registered path, no image matches.
	return !registered.empty() && same_file(file.c_str(), registered.c_str());
}

// Returns the first match and its image id, or -1 when the function comes from the global scope.
// There dlsym yields a single definition; if that one lies in the wrong image, the search ends.
instantiation_func find_symbol(const std::string& symbol, const char* signature,
	const std::string& registered, image_id* foundIn)
{
	// Add-ons first: they were loaded privately and are not in the global scope.
	int32 cookie = 0;
	image_info info;
	while (get_next_image_info(0, &cookie, &info) == B_OK) {
		if (info.type != B_ADD_ON_IMAGE)
			continue;
		void* address = nullptr;
		if (get_image_symbol(info.id, symbol.c_str(), B_SYMBOL_TYPE_TEXT, &address) != B_OK)
			continue;
		if (!image_has_signature(info.name, signature, registered))
			continue;
		if (foundIn != nullptr)
			*foundIn = info.id;
		return (instantiation_func)address;
	}

	dlerror();
	void* address = dlsym(RTLD_DEFAULT, symbol.c_str());
	std::string file;
	if (address == nullptr || !is_text_symbol(address, &file))
		return nullptr;
	if (!image_has_signature(global_image_file(file), signature, registered))
		return nullptr;
	if (foundIn != nullptr)
		*foundIn = -1;
	return (instantiation_func)address;
}

instantiation_func find_in_loaded_images(const char* className, const char* signature,
	image_id* foundIn)
{
	std::string registered;
	// A failed lookup is not reported here. It leaves the path empty, so nothing loaded matches,
	// and instantiate_object repeats the lookup to learn the error.
	if (signature != nullptr && FindImageForSignature(signature, &registered) != B_OK)
		registered.clear();

	std::string symbol;
	if (!InstantiationSymbol(className, &symbol))
		return nullptr;
	if (instantiation_func func = find_symbol(symbol, signature, registered, foundIn))
		return func;
	// Private classes are archived without their namespace.
	if (className[0] == '_') {
		// "_Clock_" is tried as it stands first, then as "BPrivate::_Clock_".
		std::string privateName = std::string("BPrivate::") + className;
		if (InstantiationSymbol(privateName.c_str(), &symbol))
			return find_symbol(symbol, signature, registered, foundIn);
	}
	return nullptr;
}

}  // namespace

// Searches only what the process has already loaded. Loading an image is left to
// instantiate_object.
instantiation_func find_instantiation_func(const char* className, const char* signature)
{
	if (className == nullptr) {
		errno = B_BAD_VALUE;
		return nullptr;
	}
	instantiation_func func = find_in_loaded_images(className, signature, nullptr);
	if (func == nullptr)
		errno = B_NAME_NOT_FOUND;
	return func;
}

instantiation_func find_instantiation_func(const char* className)
{
	return find_instantiation_func(className, nullptr);
}

// Both the class and the signature must be in the archive here, while instantiate_object also
// accepts one without a signature.
instantiation_func find_instantiation_func(BMessage* archive)
{
	const char* className;
	const char* signature;
	if (archive == nullptr || archive->FindString(B_CLASS_FIELD, &className) != B_OK
		|| archive->FindString(B_ADD_ON_FIELD, &signature) != B_OK) {
		errno = B_BAD_VALUE;
		return nullptr;
	}
	return find_instantiation_func(className, signature);
}

BArchivable* instantiate_object(BMessage* archive, image_id* id)
{
	// Stays B_BAD_VALUE on every path that finds no function.
	if (id != nullptr)
		*id = B_BAD_VALUE;
	const char* className;
	if (archive == nullptr || archive->FindString(B_CLASS_FIELD, &className) != B_OK) {
		errno = B_BAD_VALUE;
		return nullptr;
	}
	const char* signature;
	if (archive->FindString(B_ADD_ON_FIELD, &signature) != B_OK)
		signature = nullptr;

	std::string symbol;
	if (!InstantiationSymbol(className, &symbol)) {
		errno = B_BAD_VALUE;
		return nullptr;
	}

	image_id image = -1;
	instantiation_func func = find_in_loaded_images(className, signature, &image);
	// Without a signature there is nothing to look up, so no image is loaded and the call ends
	// with B_NAME_NOT_FOUND.
	if (func == nullptr && signature != nullptr) {
		std::string path;
		status_t status = FindImageForSignature(signature, &path);
		if (status != B_OK) {
			errno = status == B_NAME_NOT_FOUND ? B_LAUNCH_FAILED_APP_NOT_FOUND : status;
			return nullptr;
		}
		image = load_add_on(path.c_str());
		if (image < B_OK) {
			errno = image;
			return nullptr;
		}
		void* address = nullptr;
		// The new image is asked for the same two names, plain and then in BPrivate. If it has
		// neither, it is unloaded before returning.
		if (get_image_symbol(image, symbol.c_str(), B_SYMBOL_TYPE_TEXT, &address) != B_OK
			&& !(className[0] == '_'
				&& InstantiationSymbol((std::string("BPrivate::") + className).c_str(),
					&symbol)
				&& get_image_symbol(image, symbol.c_str(), B_SYMBOL_TYPE_TEXT, &address)
					== B_OK)) {
			unload_add_on(image);
			errno = B_NAME_NOT_FOUND;
			return nullptr;
		}
		func = (instantiation_func)address;
	}
	if (func == nullptr) {
		errno = B_NAME_NOT_FOUND;
		return nullptr;
	}
	// Set before the call, so the caller learns the image even when the function then returns
	// null. An image loaded above stays loaded in that case too.
	if (id != nullptr)
		*id = image;
	// Cleared so that an error found after the call comes from the function itself. A null result
	// with errno still B_OK becomes B_BAD_VALUE.
	errno = B_OK;
	BArchivable* object = func(archive);
	// The function leaves its reason in errno when it refuses.
	if (object == nullptr && errno == B_OK)
		errno = B_BAD_VALUE;
	return object;
}

BArchivable* instantiate_object(BMessage* archive)
{
	return instantiate_object(archive, nullptr);
}
