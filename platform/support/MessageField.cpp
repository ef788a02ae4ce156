/*
 * Stores one message field as a single byte buffer: fixed-size items lie end to end, variable ones
 * each follow a 4-byte length. Create builds the object and reserves room, AddItem and
 * AppendEncoded fill it, and OffsetOf locates an item for reading, replacing or removing. These
 * methods do not check indexes, so the caller must keep them below the count. MessageFields looks
 * fields up by name, using a hash worked out beforehand.
 */
#include "MessagePrivate.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace BPrivate {

// Mixes in one byte at a time and folds the result once at the end: "a" gives 0x61, then 0x61 ^
// 0x61000 = 0x61061. signedChars matters only for bytes from 0x80 up, which are then
// sign-extended, 0x80 becoming 0xffffff80.
uint32 hash_name(const char* name, size_t length, bool signedChars)
{
	uint32 hash = 0;
	for (size_t i = 0; i < length; i++) {
		uint32 c = signedChars ? (uint32)(int32)(signed char)name[i] : (uint8)name[i];
		hash = (hash << 7) ^ (hash >> 24);
		hash ^= c;
	}
	hash ^= hash << 12;
	return hash;
}

bool item_fits_type(type_code type, const char* item, uint32 size)
{
	switch (type) {
		case B_BOOL_TYPE: case B_INT8_TYPE: case B_UINT8_TYPE:
			return size == 1;
		case B_INT16_TYPE: case B_UINT16_TYPE:
			return size == 2;
		case B_INT32_TYPE: case B_UINT32_TYPE: case B_FLOAT_TYPE:
			return size == 4;
		case B_INT64_TYPE: case B_UINT64_TYPE: case B_DOUBLE_TYPE: case B_POINT_TYPE:
		case B_SIZE_TYPE:
			return size == 8;
		case B_RECT_TYPE:
			return size == 16;
		case B_STRING_TYPE:
			// A NUL anywhere ends the string: fixed buffers written whole carry junk after it.
			return size >= 1 && memchr(item, '\0', size) != nullptr;
		default:
			return true;
	}
}

// Create puts the object into raw memory, so the destructor is called by hand before that memory
// is released.
void MessageField::Deleter::operator()(MessageField* field) const
{
	field->~MessageField();
	::operator delete(field);
}

MessageField::Pointer MessageField::Create(const char* name, uint32 nameLength, type_code type,
	bool fixedSize, uint32 hash, uint32 dataCapacity)
{
	// One block holds the object and, right behind it, the name with its NUL, so both are freed
	// together.
	void* memory = ::operator new(sizeof(MessageField) + nameLength + 1, std::nothrow);
	if (memory == nullptr)
		return nullptr;
	Pointer field(new (memory) MessageField);
	char* storedName = reinterpret_cast<char*>(field.get() + 1);
	memcpy(storedName, name, nameLength);
	storedName[nameLength] = '\0';
	// The stored length includes the NUL, which is why callers that want the bare length subtract
	// 1.
	field->fNameLength = nameLength + 1;
	field->fType = type;
	field->fFixedSize = fixedSize;
	field->fHash = hash;
	if (field->Reserve(dataCapacity) != B_OK)
		return nullptr;
	return field;
}

MessageField::Pointer MessageField::Clone() const
{
	// Reserving the full size up front lets the encoded items be copied in one step.
	Pointer copy = Create(Name(), fNameLength - 1, fType, fFixedSize, fHash, fDataSize);
	if (copy == nullptr || copy->AppendEncoded(fItems, fDataSize, fCount) != B_OK)
		return nullptr;
	return copy;
}

MessageField::~MessageField()
{
	if (fItems != fInline)
		free(fItems);
}

status_t MessageField::Reserve(uint64 size)
{
	if (size <= fCapacity)
		return B_OK;
	if (size > kMaxFlattenedSize)
		return B_NO_MEMORY;
	// Grow geometrically so that adding many items stays linear.
	uint64 capacity = std::max<uint64>(size, (uint64)fCapacity * 2);
	capacity = std::min<uint64>(capacity, kMaxFlattenedSize);
	char* items;
	// The inline buffer is part of the object and cannot be passed to realloc, so the first growth
	// copies out of it.
	if (fItems == fInline) {
		items = static_cast<char*>(malloc(capacity));
		if (items != nullptr)
			memcpy(items, fInline, fDataSize);
	} else
		items = static_cast<char*>(realloc(fItems, capacity));
	// On failure fItems is unchanged and the old items remain usable.
	if (items == nullptr)
		return B_NO_MEMORY;
	fItems = items;
	fCapacity = (uint32)capacity;
	return B_OK;
}

status_t MessageField::AddItem(const void* data, uint32 size)
{
	uint32 prefix = fFixedSize ? 0 : 4;
	if (Reserve((uint64)fDataSize + prefix + size) != B_OK)
		return B_NO_MEMORY;
	if (!fFixedSize)
		write32(fItems + fDataSize, size);
	memcpy(fItems + fDataSize + prefix, data, size);
	fDataSize += prefix + size;
	fCount++;
	return B_OK;
}

// The bytes must already be in this field's encoding, length prefixes included, and count must
// match them.
status_t MessageField::AppendEncoded(const char* data, uint32 size, uint32 count)
{
	if (Reserve((uint64)fDataSize + size) != B_OK)
		return B_NO_MEMORY;
	memcpy(fItems + fDataSize, data, size);
	fDataSize += size;
	fCount += count;
	return B_OK;
}

uint32 MessageField::OffsetOf(uint32 index) const
{
	if (fFixedSize)
		return index * ItemSize();
	// Variable items are reached by walking the lengths, so the cost grows with the index. After
	// items of 3 and 5 bytes, item 2 starts at 7 + 9 = 16.
	uint32 offset = 0;
	for (uint32 i = 0; i < index; i++)
		offset += 4 + read32(fItems + offset);
	return offset;
}

void MessageField::ItemAt(uint32 index, const char** data, uint32* size) const
{
	uint32 offset = OffsetOf(index);
	if (fFixedSize) {
		*data = fItems + offset;
		*size = ItemSize();
	} else {
		*size = read32(fItems + offset);
		*data = fItems + offset + 4;
	}
}

status_t MessageField::ReplaceItem(uint32 index, const void* data, uint32 size)
{
	// In a fixed field the new size must equal the item size; BMessage::ReplaceData checks this.
	uint32 offset = OffsetOf(index);
	if (fFixedSize) {
		memcpy(fItems + offset, data, size);
		return B_OK;
	}
	uint32 oldSize = read32(fItems + offset);
	uint32 tail = offset + 4 + oldSize;
	if (size > oldSize && Reserve((uint64)fDataSize + size - oldSize) != B_OK)
		return B_NO_MEMORY;
	// The items behind must move before the new bytes are written, or a longer item would
	// overwrite them. When a 3-byte item at offset 0 becomes 5 bytes, they move from 7 to 9.
	memmove(fItems + offset + 4 + size, fItems + tail, fDataSize - tail);
	write32(fItems + offset, size);
	memcpy(fItems + offset + 4, data, size);
	fDataSize = fDataSize - oldSize + size;
	return B_OK;
}

void MessageField::RemoveItem(uint32 index)
{
	uint32 offset = OffsetOf(index);
	uint32 length = fFixedSize ? ItemSize() : 4 + read32(fItems + offset);
	memmove(fItems + offset, fItems + offset + length, fDataSize - offset - length);
	fDataSize -= length;
	fCount--;
}

MessageField* MessageFields::Find(const char* name, size_t length, uint32 hash) const
{
	for (const MessageField::Pointer& field : fields) {
		if (field->HasName(name, (uint32)length, hash))
			return field.get();
	}
	return nullptr;
}

int32 MessageFields::IndexOf(const char* name) const
{
	size_t length = strlen(name);
	uint32 hash = hash_name(name, length);
	for (size_t i = 0; i < fields.size(); i++) {
		if (fields[i]->HasName(name, (uint32)length, hash))
			return (int32)i;
	}
	return -1;
}

bool names_are_unique(const MessageFields& store)
{
	const auto& fields = store.fields;
	size_t count = fields.size();
	// Up to 16 fields, comparing pairs takes at most 120 checks and no allocation.
	if (count <= 16) {
		for (size_t i = 1; i < count; i++) {
			for (size_t j = 0; j < i; j++) {
				if (fields[i]->HasName(fields[j]->Name(), fields[j]->NameLength() - 1,
						fields[j]->Hash()))
					return false;
			}
		}
		return true;
	}
	// Sorting keeps a hostile message of many fields with colliding hashes from taking
	// quadratic time.
	std::vector<const MessageField*> sorted;
	sorted.reserve(count);
	for (const auto& field : fields)
		sorted.push_back(field.get());
	// Orders by hash, then length, then bytes, so only equal names tie and duplicates end up next
	// to each other.
	auto less = [](const MessageField* a, const MessageField* b) {
		if (a->Hash() != b->Hash())
			return a->Hash() < b->Hash();
		if (a->NameLength() != b->NameLength())
			return a->NameLength() < b->NameLength();
		return memcmp(a->Name(), b->Name(), a->NameLength()) < 0;
	};
	std::sort(sorted.begin(), sorted.end(), less);
	for (size_t i = 1; i < count; i++) {
		// Neighbours are already in order, so "not less" can only mean the same name.
		if (!less(sorted[i - 1], sorted[i]))
			return false;
	}
	return true;
}

}	// namespace BPrivate
