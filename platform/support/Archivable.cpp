#include <Archivable.h>

#include <Message.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

BArchivable::BArchivable()
{
}

BArchivable::BArchivable(BMessage* /*from*/)
{
}

BArchivable::~BArchivable()
{
}

status_t BArchivable::Archive(BMessage* into, bool /*deep*/) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	const char* mangled = typeid(*this).name();
	int result = 0;
	char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &result);
	status_t status = into->AddString(B_CLASS_FIELD, result == 0 ? demangled : mangled);
	free(demangled);
	return status;
}

BArchivable* BArchivable::Instantiate(BMessage* /*from*/)
{
	// The base class is abstract in spirit: nothing can be rebuilt as a bare BArchivable.
	errno = B_BAD_VALUE;
	return nullptr;
}

bool validate_instantiation(BMessage* from, const char* className)
{
	if (from == nullptr || className == nullptr) {
		errno = B_BAD_VALUE;
		return false;
	}
	// Private classes are archived under their namespace.
	std::string privateName;
	if (className[0] == '_')
		privateName = std::string("BPrivate::") + className;
	const char* name;
	for (int32 i = 0; from->FindString(B_CLASS_FIELD, i, &name) == B_OK; i++) {
		if (strcmp(name, className) == 0
			|| (!privateName.empty() && privateName == name))
			return true;
	}
	errno = B_MISMATCHED_VALUES;
	return false;
}
