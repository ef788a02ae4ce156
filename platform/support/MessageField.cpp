/*
 * Holds each field as one block of encoded items and keeps the fields in an ordered list with an
 * index by name. Fixed-size items lie back to back, while variable-size ones each follow a 4-byte
 * length, so Flatten can copy a field's data out whole. Item methods trust the index and size they
 * are given, so callers check them first. Removing a field leaves a null place in the list, and
 * the places are closed up once they outnumber the live fields. The dataSize total is left to the
 * callers, except that Clear resets it.
 */
#include "MessagePrivate.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>
#include <sys/random.h>

namespace BPrivate {

// The hash stored with a field, which picks its bucket in the flattened form. "a" gives 0x61, then
// 0x61 ^ 0x61000 = 0x61061. signedChars matters only for bytes from 0x80 up: 0xe9 enters as
// 0xffffffe9 when signed and as 0xe9 when not.
uint32 hash_name(const char* name, size_t length, bool signedChars)
{
	uint32 hash = 0;
	for (size_t i = 0; i < length; i++) {
		uint32 c = signedChars ? (uint32)(int32)(signed char)name[i] : (uint8)name[i];
		// The top eight bits are folded back to the bottom, so early characters of a long name
		// still count.
		hash = (hash << 7) ^ (hash >> 24);
		hash ^= c;
	}
	hash ^= hash << 12;
	return hash;
}

// Tells whether an item's bytes can be read as its type. Types not listed have no known shape and
// pass with any size.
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

// The block came from raw operator new with the name behind the object, so the destructor is
// called by hand and the block released the same way.
void MessageField::Deleter::operator()(MessageField* field) const
{
	field->~MessageField();
	::operator delete(field);
}

// Object and name share one allocation, the name right behind the object, so the name keeps its
// address as long as the field lives. dataCapacity only reserves room; the field starts without
// items. Gives null when memory runs out.
MessageField::Pointer MessageField::Create(const char* name, uint32 nameLength, type_code type,
	bool fixedSize, uint32 hash, uint32 dataCapacity)
{
	void* memory = ::operator new(sizeof(MessageField) + nameLength + 1, std::nothrow);
	if (memory == nullptr)
		return nullptr;
	Pointer field(new (memory) MessageField);
	char* storedName = reinterpret_cast<char*>(field.get() + 1);
	memcpy(storedName, name, nameLength);
	storedName[nameLength] = '\0';
	// From here on the length includes the NUL; code that needs the bare name takes 1 off.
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
	// Reserving the full data size at once means the append below needs no further growth.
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

// Makes room for 'size' bytes in total, not in addition. Success may move fItems, so callers work
// with offsets; failure leaves the old items in place.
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
	// The inline buffer is part of the object and cannot go to realloc, so the first growth copies
	// out of it.
	if (fItems == fInline) {
		items = static_cast<char*>(malloc(capacity));
		if (items != nullptr)
			memcpy(items, fInline, fDataSize);
	} else
		items = static_cast<char*>(realloc(fItems, capacity));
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

// Takes items already in this field's own encoding, size prefixes included; 'count' must match
// what the bytes hold.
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
	// Variable-size items can only be reached by walking the prefixes: after items of 3 and 5
	// bytes, item 2 starts at 7 + 9 = 16. The cost grows with the index.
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
	uint32 offset = OffsetOf(index);
	if (fFixedSize) {
		memcpy(fItems + offset, data, size);
		return B_OK;
	}
	uint32 oldSize = read32(fItems + offset);
	uint32 tail = offset + 4 + oldSize;
	if (size > oldSize && Reserve((uint64)fDataSize + size - oldSize) != B_OK)
		return B_NO_MEMORY;
	// The tail moves before the new bytes go in, or a longer item would overwrite it. Putting 5
	// bytes in place of 3 at offset 0 moves the tail from 7 to 9.
	memmove(fItems + offset + 4 + size, fItems + tail, fDataSize - tail);
	write32(fItems + offset, size);
	memcpy(fItems + offset + 4, data, size);
	fDataSize = fDataSize - oldSize + size;
	return B_OK;
}

void MessageField::RemoveItem(uint32 index)
{
	uint32 offset = OffsetOf(index);
	// Worked out before the size and count change below.
	uint32 length = fFixedSize ? ItemSize() : 4 + read32(fItems + offset);
	memmove(fItems + offset, fItems + offset + length, fDataSize - offset - length);
	fDataSize -= length;
	fCount--;
}

namespace {

// 'bits' must lie between 1 and 63, as shifting a 64-bit value by 64 is undefined.
uint64 rotate(uint64 value, int bits)
{
	return value << bits | value >> (64 - bits);
}

// The index's secret, drawn once per process.
struct HashKey {
	uint64 words[2];

	HashKey()
	{
		// A short read counts as failure too, so both words are then set from the fallback.
		if (getrandom(words, sizeof(words), 0) != (ssize_t)sizeof(words)) {
			// No entropy to be had: the time and where the process lies in memory.
			struct timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			words[0] = (uint64)now.tv_nsec * 0x9e3779b97f4a7c15ull ^ (uint64)(uintptr_t)this;
			words[1] = (uint64)now.tv_sec ^ (uint64)(uintptr_t)&now;
		}
	}
};

}	// namespace

// SipHash-1-3 of the name under the process's key.
size_t MessageFields::NameHash::operator()(std::string_view name) const
{
	// Made on the first call and then fixed: names must hash alike for as long as an index lives.
	static const HashKey key;
	uint64 v0 = 0x736f6d6570736575ull ^ key.words[0];
	uint64 v1 = 0x646f72616e646f6dull ^ key.words[1];
	uint64 v2 = 0x6c7967656e657261ull ^ key.words[0];
	uint64 v3 = 0x7465646279746573ull ^ key.words[1];
	auto round = [&] {
		v0 += v1; v1 = rotate(v1, 13); v1 ^= v0; v0 = rotate(v0, 32);
		v2 += v3; v3 = rotate(v3, 16); v3 ^= v2;
		v0 += v3; v3 = rotate(v3, 21); v3 ^= v0;
		v2 += v1; v1 = rotate(v1, 17); v1 ^= v2; v2 = rotate(v2, 32);
	};
	const char* bytes = name.data();
	size_t length = name.size();
	// The length fills the top byte and the last 0 to 7 bytes of the name join it below. A 10-byte
	// name is one full word and a 2-byte tail.
	uint64 last = (uint64)length << 56;
	for (; length >= 8; bytes += 8, length -= 8) {
		uint64 word;
		memcpy(&word, bytes, sizeof(word));
		v3 ^= word;
		round();
		v0 ^= word;
	}
	uint64 tail = 0;
	memcpy(&tail, bytes, length);
	last |= tail;
	v3 ^= last;
	round();
	v0 ^= last;
	v2 ^= 0xff;
	round();
	round();
	round();
	return (size_t)(v0 ^ v1 ^ v2 ^ v3);
}

MessageField* MessageFields::At(size_t number) const
{
	if (fHoles == 0)
		return number < fields.size() ? fields[number].get() : nullptr;
	// With holes, the live fields have to be counted: in a, hole, c, number 1 is c.
	for (const MessageField::Pointer& field : fields) {
		if (field != nullptr && number-- == 0)
			return field.get();
	}
	return nullptr;
}

MessageField* MessageFields::Find(const char* name, size_t length) const
{
	auto found = fIndex.find(std::string_view(name, length));
	return found != fIndex.end() ? fields[found->second].get() : nullptr;
}

void MessageFields::Append(MessageField::Pointer field)
{
	// The key is a view of the field's own name, which stays put when the list grows. emplace
	// keeps an existing entry, so the caller must know that the name is new.
	fIndex.emplace(std::string_view(field->Name(), field->NameLength() - 1), fields.size());
	fields.push_back(std::move(field));
}

void MessageFields::Remove(const MessageField* field)
{
	auto found = fIndex.find(std::string_view(field->Name(), field->NameLength() - 1));
	if (found == fIndex.end())
		return;
	fields[found->second].reset();
	fIndex.erase(found);
	fHoles++;
	// With five fields, the third removal leaves three holes against two live fields and closes
	// the list up. Waiting until then spreads the cost of moving the places.
	if (fHoles > Count())
		Compact();
}

// Rebuilds the index from the list. False means that two fields share a name, and the index is
// then incomplete.
bool MessageFields::Index()
{
	fIndex.clear();
	fIndex.reserve(fields.size());
	for (size_t i = 0; i < fields.size(); i++) {
		const MessageField* field = fields[i].get();
		if (field != nullptr
			&& !fIndex.emplace(std::string_view(field->Name(), field->NameLength() - 1), i)
					.second)
			return false;
	}
	return true;
}

void MessageFields::Clear()
{
	fields.clear();
	fIndex.clear();
	fHoles = 0;
	dataSize = 0;
}

void MessageFields::Compact()
{
	// Keeps the order of the remaining fields: a, hole, c becomes a, c.
	fields.erase(std::remove(fields.begin(), fields.end(), nullptr), fields.end());
	fHoles = 0;
	// Every live name is already indexed, so this only corrects places, such as c's from 2 to 1.
	for (size_t i = 0; i < fields.size(); i++)
		fIndex[std::string_view(fields[i]->Name(), fields[i]->NameLength() - 1)] = i;
}

}	// namespace BPrivate
