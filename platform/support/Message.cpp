/*
 * Keeps a message's named fields in a store made on first use, and checks each request before it
 * reaches the field that holds the bytes. Typed adders turn their value into bytes and pass
 * through AddData; typed finders come back through FindData and then judge the item's size or
 * ending. Adding, replacing and removing also keep the store's dataSize in step, because
 * FlattenedSize, and with it the size limit, is worked out from that total. Pointers handed out by
 * the finders lead into the message's own storage, so changing or destroying the message can
 * invalidate them.
 */
#include <Message.h>

#include "MessagePrivate.h"

#include <vector>

using BPrivate::MessageField;
using BPrivate::hash_name;

// fData stays null until a field is added, so readers must take a null store to mean no fields.
BMessage::BMessage()
	:
	what(0)
{
}

BMessage::BMessage(uint32 what)
	:
	what(what)
{
}

BMessage::BMessage(const BMessage& other)
	:
	what(other.what)
{
	*this = other;
}

// A deep copy: each field is cloned, so the two messages share no storage. If memory runs out,
// 'what' is still taken over but no fields are, and the caller is not told.
BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	// Empties the store but keeps it allocated, so the copy below can use it again.
	MakeEmpty();
	if (other.fData == nullptr || other.fData->Count() == 0)
		return *this;
	if (fData == nullptr)
		fData.reset(new Data);
	fData->fields.reserve(other.fData->Count());
	for (const MessageField::Pointer& field : other.fData->fields) {
		// Places of removed fields are null. They are not carried over, so the copy starts without
		// holes.
		if (field == nullptr)
			continue;
		MessageField::Pointer copy = field->Clone();
		// Out of memory: a partial copy would look complete, so give none.
		if (copy == nullptr) {
			MakeEmpty();
			return *this;
		}
		fData->Append(std::move(copy));
	}
	// Append leaves dataSize alone. The clones have the same names and items, so the total can be
	// taken as it is.
	fData->dataSize = other.fData->dataSize;
	return *this;
}

// Defined here because Data is incomplete in the public header, and unique_ptr needs the complete
// type to delete it.
BMessage::~BMessage() = default;

// #pragma mark - fields

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const MessageField* field = fData ? fData->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->Type();
	if (countFound != nullptr)
		*countFound = (int32)field->Count();
	return B_OK;
}

// Finds a field by its number, counted among fields of the requested type only. The name handed
// out is the field's own, not a copy: it must not be written to or freed, and it goes away with
// the field.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	auto found = [&](const MessageField* field) {
		if (nameFound != nullptr)
			*nameFound = const_cast<char*>(field->Name());
		if (typeFound != nullptr)
			*typeFound = field->Type();
		if (countFound != nullptr)
			*countFound = (int32)field->Count();
		return B_OK;
	};
	if (fData == nullptr)
		return typeRequested != B_ANY_TYPE ? B_BAD_TYPE : B_BAD_INDEX;
	// Any type: straight to the field of that number.
	if (typeRequested == B_ANY_TYPE) {
		// At counts live fields only, so numbers have no gaps after a removal.
		const MessageField* field = fData->At((size_t)index);
		return field != nullptr ? found(field) : B_BAD_INDEX;
	}
	int32 matches = 0;
	for (const MessageField::Pointer& field : fData->fields) {
		if (field == nullptr || field->Type() != typeRequested)
			continue;
		// Only fields of the type advance the count: with an int32, a string and another int32
		// field, index 1 for int32 gives the third field.
		if (matches++ == index)
			return found(field.get());
	}
	// No field of that type at all reads as a type error, running off the end as an index one.
	return matches == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

// Counts fields, not items: one int32 field with five items counts as one.
int32 BMessage::CountNames(type_code type) const
{
	if (fData == nullptr)
		return 0;
	if (type == B_ANY_TYPE)
		return (int32)fData->Count();
	int32 count = 0;
	for (const MessageField::Pointer& field : fData->fields) {
		if (field != nullptr && field->Type() == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fData == nullptr || fData->Count() == 0;
}

// Drops the fields only; 'what' keeps its value.
void BMessage::MakeEmpty()
{
	if (fData != nullptr)
		fData->Clear();
}

// The index counts too: a field with two items has data at 0 and 1 but not at 2.
bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const void* data;
	ssize_t size;
	return FindData(name, type, index, &data, &size) == B_OK;
}

// #pragma mark - raw items

status_t BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 /*count: only a hint*/)
{
	// Empty items are read from other writers' messages but, as native ones do, never made.
	if (name == nullptr || data == nullptr || numBytes <= 0)
		return B_BAD_VALUE;
	size_t nameLength = strlen(name);
	// The limit is 255 bytes without the NUL. With it, the length still fits the 16 bits that
	// Flatten writes for it.
	if (nameLength > B_FIELD_NAME_LENGTH)
		return B_BAD_VALUE;
	// Checked at full width, before the size is narrowed to 32 bits below.
	if ((uint64)numBytes > BPrivate::kMaxFlattenedSize)
		return B_NO_MEMORY;
	uint32 size = (uint32)numBytes;

	if (fData == nullptr)
		fData.reset(new Data);
	// Kept with a new field for the hash chains Flatten writes. Find does not use it; the store
	// has its own index.
	uint32 hash = hash_name(name, nameLength);
	MessageField* field = fData->Find(name, nameLength);
	if (field != nullptr) {
		// A name stands for one type. For an existing field the caller's isFixedSize is ignored
		// and the field's own setting holds.
		if (field->Type() != type)
			return B_BAD_TYPE;
		if (field->IsFixedSize() && size != field->ItemSize())
			return B_BAD_VALUE;
	}
	// Any bytes go under any type code: the typed finders judge them when they are read.

	uint64 growth = (uint64)size + (field != nullptr && field->IsFixedSize() ? 0 : 4);
	// A new field also costs its name, the NUL and a header. A first int32 named "id" adds 4 + 0 +
	// 2 + 1 = 7 bytes plus the header; a further variable-size item of 3 bytes adds 3 + 4 = 7 for
	// its size prefix and data.
	if (field == nullptr) {
		growth = (uint64)size + (isFixedSize ? 0 : 4) + nameLength + 1
			+ BPrivate::kFieldHeaderSize;
	}
	// Tested before anything is changed, so a refused item leaves the existing fields as they
	// were.
	if ((uint64)FlattenedSize() + growth > BPrivate::kMaxFlattenedSize)
		return B_NO_MEMORY;

	if (field == nullptr) {
		MessageField::Pointer created = MessageField::Create(name, (uint32)nameLength, type,
			isFixedSize, hash, size + (isFixedSize ? 0 : 4));
		if (created == nullptr)
			return B_NO_MEMORY;
		// The item goes in before the field joins the store, so a failure here cannot leave a
		// field without items behind.
		status_t status = created->AddItem(data, size);
		if (status != B_OK)
			return status;
		// The sizes must be read before the move, which leaves 'created' null.
		fData->dataSize += created->NameLength() + created->DataSize();
		fData->Append(std::move(created));
		return B_OK;
	}
	// The field knows whether an item costs a size prefix, so the total grows by the measured
	// difference.
	uint32 before = field->DataSize();
	status_t status = field->AddItem(data, size);
	if (status == B_OK)
		fData->dataSize += field->DataSize() - before;
	return status;
}

// Gives a pointer to the item inside the field, without copying. It may move or vanish when the
// field is next changed. B_ANY_TYPE accepts whatever type the field has, and numBytes may be null.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (name == nullptr || data == nullptr)
		return B_BAD_VALUE;
	const MessageField* field = fData ? fData->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->Type() != type)
		return B_BAD_TYPE;
	// The negative test comes first, since the cast would turn -1 into a huge unsigned index.
	if (index < 0 || (uint32)index >= field->Count())
		return B_BAD_INDEX;
	const char* item;
	uint32 size;
	field->ItemAt((uint32)index, &item, &size);
	*data = item;
	if (numBytes != nullptr)
		*numBytes = size;
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Puts new bytes in the place of an existing item; it never creates a field or an item. The checks
// run from name to type to index, so the first mismatch decides the error.
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	if (name == nullptr || data == nullptr || numBytes <= 0)
		return B_BAD_VALUE;
	MessageField* field = fData ? fData->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->Type() != type)
		return B_BAD_TYPE;
	if (index < 0 || (uint32)index >= field->Count())
		return B_BAD_INDEX;
	if ((uint64)numBytes > BPrivate::kMaxFlattenedSize)
		return B_NO_MEMORY;
	uint32 size = (uint32)numBytes;
	if (field->IsFixedSize() && size != field->ItemSize())
		return B_BAD_VALUE;
	// Only variable-size items can change the total; a fixed-size one was just shown to have the
	// same length.
	if (!field->IsFixedSize()) {
		const char* old;
		uint32 oldSize;
		field->ItemAt((uint32)index, &old, &oldSize);
		if ((uint64)FlattenedSize() - oldSize + size > BPrivate::kMaxFlattenedSize)
			return B_NO_MEMORY;
	}
	uint32 before = field->DataSize();
	status_t status = field->ReplaceItem((uint32)index, data, size);
	// Taking off the old size before adding the new one also works when the item shrinks: 20 bytes
	// before and 15 after lower the total by 5.
	if (status == B_OK)
		fData->dataSize = fData->dataSize - before + field->DataSize();
	return status;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const MessageField* field = fData ? fData->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Must come before Remove, which destroys the field. The header is not part of dataSize;
	// FlattenedSize adds headers by field count.
	fData->dataSize -= field->NameLength() + field->DataSize();
	fData->Remove(field);
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	MessageField* field = fData ? fData->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || (uint32)index >= field->Count())
		return B_BAD_INDEX;
	// A field never stands without items: the last one takes the name with it.
	if (field->Count() == 1)
		return RemoveName(name);
	// Removing a 3-byte variable-size item takes 7 bytes off, its size prefix included.
	uint32 before = field->DataSize();
	field->RemoveItem((uint32)index);
	fData->dataSize -= before - field->DataSize();
	return B_OK;
}

// #pragma mark - typed items

namespace {

// Reads an item into a value of exactly its size. AddData takes any bytes under any type code, so
// the size is checked here, and a mismatch gives B_BAD_DATA with the value untouched. The bytes
// are copied out with memcpy because an item need not be aligned for T.
template<typename T>
status_t find_fixed(const BMessage& message, const char* name, type_code type, int32 index,
	T* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != (ssize_t)sizeof(T))
		return B_BAD_DATA;
	memcpy(value, data, sizeof(T));
	return B_OK;
}

}	// namespace

// The NUL is stored as part of the item, so "hi" takes 3 bytes and an empty string 1, never the
// zero length that AddData refuses. The field has variable size, as strings differ in length.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, (ssize_t)strlen(string) + 1, false);
}

// The numeric adders store the value's bytes in host order and leave isFixedSize at its default,
// so such fields carry no size prefixes.
status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddData(name, B_INT8_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddData(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddData(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddData(name, B_INT64_TYPE, &value, sizeof(value));
}

// Written as one byte holding 0 or 1, whatever size the compiler gives bool.
status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddData(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddData(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

// The coordinates go through a plain float array, so the stored form is x then y in 8 bytes and
// does not depend on how BPoint is laid out.
status_t BMessage::AddPoint(const char* name, BPoint point)
{
	float values[2] = { point.x, point.y };
	return AddData(name, B_POINT_TYPE, values, sizeof(values));
}

// Stored as left, top, right, bottom in 16 bytes; FindRect relies on this order.
status_t BMessage::AddRect(const char* name, BRect rect)
{
	float values[4] = { rect.left, rect.top, rect.right, rect.bottom };
	return AddData(name, B_RECT_TYPE, values, sizeof(values));
}

// Stores a flattened snapshot, so later changes to the child do not show. Because the child is
// flattened into a separate buffer first, a message can even be added to itself. Children differ
// in size, hence the variable-size field.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	std::vector<char> buffer(size);
	status_t status = message->Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, buffer.data(), size, false);
}

// Stores the address itself, not what it points to. The target must outlive its use, and the
// address means something only in this process.
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// Hands out the message's own bytes; the caller must not free them and must copy them to keep them
// past a change.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// A caller reads up to the NUL, so an item without one is no string.
	if (!BPrivate::item_fits_type(B_STRING_TYPE, static_cast<const char*>(data), (uint32)size))
		return B_BAD_DATA;
	*string = static_cast<const char*>(data);
	return B_OK;
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return find_fixed(*this, name, B_INT8_TYPE, 0, value);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return find_fixed(*this, name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
	return find_fixed(*this, name, B_INT16_TYPE, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return find_fixed(*this, name, B_INT16_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return find_fixed(*this, name, B_INT32_TYPE, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return find_fixed(*this, name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return find_fixed(*this, name, B_INT64_TYPE, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return find_fixed(*this, name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Read as a byte because a stored item may hold values other than 0 and 1, which a bool cannot
	// represent. Any nonzero byte reads as true.
	uint8 byte;
	status_t status = find_fixed(*this, name, B_BOOL_TYPE, index, &byte);
	// The lookup runs first, so a missing name is reported ahead of a null value.
	if (status == B_OK && value == nullptr)
		return B_BAD_VALUE;
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
	return find_fixed(*this, name, B_FLOAT_TYPE, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return find_fixed(*this, name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
	return find_fixed(*this, name, B_DOUBLE_TYPE, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return find_fixed(*this, name, B_DOUBLE_TYPE, index, value);
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	if (point == nullptr)
		return B_BAD_VALUE;
	// Passing the array's address makes find_fixed's T float[2], so the item must be exactly 8
	// bytes.
	float values[2];
	status_t status = find_fixed(*this, name, B_POINT_TYPE, index, &values);
	if (status == B_OK)
		point->Set(values[0], values[1]);
	return status;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	if (rect == nullptr)
		return B_BAD_VALUE;
	float values[4];
	status_t status = find_fixed(*this, name, B_RECT_TYPE, index, &values);
	if (status == B_OK)
		rect->Set(values[0], values[1], values[2], values[3]);
	return status;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

// Rebuilds the child from its flattened bytes into the caller's message, replacing what that held.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The item is only known to be bytes until now: a damaged child fails here.
	if (message == this) {
		// Reading into the message being searched would discard the very bytes being read, so they
		// are copied out first.
		std::vector<char> copy(static_cast<const char*>(data),
			static_cast<const char*>(data) + size);
		return message->Unflatten(copy.data(), size);
	}
	return message->Unflatten(static_cast<const char*>(data), size);
}

// The item must have the size of a pointer in this process, or the result is B_BAD_DATA.
status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return find_fixed(*this, name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return find_fixed(*this, name, B_POINTER_TYPE, index, pointer);
}

// #pragma mark - values returned

const char* BMessage::FindString(const char* name, int32 index) const
{
	// The forms that return a value drop the status, so a missing field, a wrong type and a stored
	// 0 or false look the same. Use the status forms where that matters.
	const char* string = nullptr;
	return FindString(name, index, &string) == B_OK ? string : nullptr;
}

int8 BMessage::FindInt8(const char* name, int32 index) const
{
	int8 value = 0;
	return FindInt8(name, index, &value) == B_OK ? value : 0;
}

int16 BMessage::FindInt16(const char* name, int32 index) const
{
	int16 value = 0;
	return FindInt16(name, index, &value) == B_OK ? value : 0;
}

int32 BMessage::FindInt32(const char* name, int32 index) const
{
	int32 value = 0;
	return FindInt32(name, index, &value) == B_OK ? value : 0;
}

int64 BMessage::FindInt64(const char* name, int32 index) const
{
	int64 value = 0;
	return FindInt64(name, index, &value) == B_OK ? value : 0;
}

bool BMessage::FindBool(const char* name, int32 index) const
{
	bool value = false;
	return FindBool(name, index, &value) == B_OK ? value : false;
}

float BMessage::FindFloat(const char* name, int32 index) const
{
	float value = 0;
	return FindFloat(name, index, &value) == B_OK ? value : 0;
}

double BMessage::FindDouble(const char* name, int32 index) const
{
	double value = 0;
	return FindDouble(name, index, &value) == B_OK ? value : 0;
}

BPoint BMessage::FindPoint(const char* name, int32 index) const
{
	BPoint point;
	// A failed lookup gives a default-constructed point.
	return FindPoint(name, index, &point) == B_OK ? point : BPoint();
}

BRect BMessage::FindRect(const char* name, int32 index) const
{
	BRect rect;
	return FindRect(name, index, &rect) == B_OK ? rect : BRect();
}
