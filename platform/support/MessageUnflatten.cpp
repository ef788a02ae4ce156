#include <Message.h>

#include "MessagePrivate.h"

#include <vector>

using namespace BPrivate;

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (fData == nullptr)
		fData.reset(new Data);
	MakeEmpty();
	what = 0;
	if (buffer == nullptr || size < 4)
		return B_BAD_VALUE;

	status_t status;
	uint32 format = read32(buffer);
	if (format == kMessageFormatHaiku)
		status = unflatten_haiku(*fData, what, buffer, (size_t)size);
	else if (format == kMessageFormatR5 || format == kMessageFormatR5Swapped)
		status = unflatten_r5(*fData, what, buffer, (size_t)size,
			format == kMessageFormatR5Swapped);
	else
		status = B_NOT_A_MESSAGE;

	if (status != B_OK) {
		MakeEmpty();
		what = 0;
	}
	return status;
}

namespace BPrivate {

namespace {

struct FieldHeader {
	uint16 flags;
	uint16 nameLength;
	type_code type;
	uint32 count;
	uint32 dataSize;
	uint32 offset;
	int32 nextField;
};

FieldHeader read_field_header(const char* p)
{
	return FieldHeader{ read16(p), read16(p + 2), read32(p + 4), read32(p + 8),
		read32(p + 12), read32(p + 16), (int32)read32(p + 20) };
}

// Items of a field as stored: fixed ones evenly sized, variable ones each with a length that
// together fill the field exactly. What the bytes mean is left to the typed readers: set files
// of other writers hold bools of two bytes, strings without their NUL, empty items.
bool items_are_sound(const FieldHeader& header, const char* items)
{
	if (header.count == 0)
		return false;
	if (header.flags & kFieldFlagFixedSize) {
		// Zero-byte items only alone, so that a huge count costs nothing to believe.
		if (header.dataSize == 0)
			return header.count == 1;
		return header.dataSize % header.count == 0;
	}
	// Each item takes at least its length word.
	if (header.count > header.dataSize / 4)
		return false;
	uint64 offset = 0;
	for (uint32 i = 0; i < header.count; i++) {
		if (offset + 4 > header.dataSize)
			return false;
		uint32 itemSize = read32(items + offset);
		if (offset + 4 + itemSize > header.dataSize)
			return false;
		offset += 4 + itemSize;
	}
	return offset == header.dataSize;
}

// A native reader finds fields only through the chains, so a message whose chains lose,
// repeat or misfile a field is damaged even though its fields can be read in order.
bool hash_chains_are_sound(const char* header, const std::vector<MessageField::Pointer>& fields,
	const int32* next)
{
	uint32 tableSize = read32(header + 44);
	if (tableSize < 1 || tableSize > kHashTableSize)
		return false;
	size_t count = fields.size();
	uint8 smallSeen[64] = {};
	std::vector<uint8> largeSeen(count > sizeof(smallSeen) ? count : 0, 0);
	uint8* seen = count > sizeof(smallSeen) ? largeSeen.data() : smallSeen;
	size_t reached = 0;
	for (uint32 bucket = 0; bucket < tableSize; bucket++) {
		int32 index = (int32)read32(header + 48 + 4 * bucket);
		while (index != -1) {
			if (index < 0 || (size_t)index >= count || seen[index])
				return false;
			seen[index] = 1;
			reached++;
			const MessageField& field = *fields[index];
			// Writers on machines with unsigned chars hash names with high bytes differently.
			if (field.Hash() % tableSize != bucket
				&& hash_name(field.Name(), field.NameLength() - 1, false) % tableSize != bucket)
				return false;
			index = next[index];
		}
	}
	return reached == count;
}

}	// namespace

status_t unflatten_haiku(MessageFields& store, uint32& what, const char* buffer, size_t size)
{
	if (size < kHeaderSize)
		return B_BAD_VALUE;
	uint32 flags = read32(buffer + 8);
	if ((flags & kMessageFlagValid) == 0 || (flags & kMessageFlagPassByArea) != 0)
		return B_BAD_VALUE;
	uint32 dataSize = read32(buffer + 36);
	uint32 fieldCount = read32(buffer + 40);
	// The header's counts are only believed once the bytes they describe are all there.
	uint64 fieldsEnd = kHeaderSize + (uint64)kFieldHeaderSize * fieldCount;
	if (fieldsEnd + dataSize > size)
		return B_BAD_VALUE;

	const char* data = buffer + fieldsEnd;
	// Blocks may sit anywhere in the data section but may not share bytes; that also keeps
	// the copies no larger than the input.
	uint64 claimed = 0;
	// Chains are checked once every field is known; small messages need no heap for that.
	int32 smallNext[64];
	std::vector<int32> largeNext(fieldCount > 64 ? fieldCount : 0);
	int32* next = fieldCount > 64 ? largeNext.data() : smallNext;
	store.fields.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		FieldHeader field = read_field_header(buffer + kHeaderSize + kFieldHeaderSize * i);
		if ((field.flags & kFieldFlagValid) == 0
			|| (field.flags & ~(kFieldFlagValid | kFieldFlagFixedSize)) != 0)
			return B_BAD_VALUE;
		if (field.nextField < -1 || field.nextField >= (int32)fieldCount)
			return B_BAD_VALUE;
		if (field.nameLength < 1
			|| (uint64)field.offset + field.nameLength + field.dataSize > dataSize)
			return B_BAD_VALUE;
		claimed += (uint64)field.nameLength + field.dataSize;
		if (claimed > dataSize)
			return B_BAD_VALUE;
		const char* name = data + field.offset;
		uint32 nameLength = field.nameLength - 1;
		if (memchr(name, '\0', field.nameLength) != name + nameLength)
			return B_BAD_VALUE;
		const char* items = name + field.nameLength;
		if (!items_are_sound(field, items))
			return B_BAD_VALUE;

		MessageField::Pointer created = MessageField::Create(name, nameLength, field.type,
			(field.flags & kFieldFlagFixedSize) != 0, hash_name(name, nameLength),
			field.dataSize);
		if (created == nullptr
			|| created->AppendEncoded(items, field.dataSize, field.count) != B_OK)
			return B_NO_MEMORY;
		store.dataSize += field.nameLength + field.dataSize;
		store.fields.push_back(std::move(created));
		next[i] = field.nextField;
	}
	if (!store.Index() || !hash_chains_are_sound(buffer, store.fields, next))
		return B_BAD_VALUE;
	what = read32(buffer + 4);
	return B_OK;
}

}	// namespace BPrivate
