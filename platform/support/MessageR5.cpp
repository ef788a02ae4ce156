// Reading BeOS R5 messages: a byte stream of field records in the writer's byte order.
#include <Message.h>

#include "MessagePrivate.h"

#include <algorithm>
#include <vector>

namespace BPrivate {

namespace {

enum : uint8 {
	kR5FlagValid = 0x01,
	kR5FlagIncludeTarget = 0x02,
	kR5FlagIncludeReply = 0x04
};

enum : uint8 {
	kR5FieldValid = 0x01,
	kR5FieldMiniData = 0x02,
	kR5FieldFixedSize = 0x04,
	kR5FieldSingleItem = 0x08
};

constexpr uint32 kR5HeaderSize = 17;

class Reader {
public:
	Reader(const char* buffer, size_t end, size_t position, bool swapped)
		: fBuffer(buffer), fEnd(end), fPosition(position), fSwapped(swapped) {}

	bool Has(size_t bytes) const { return fPosition <= fEnd && fEnd - fPosition >= bytes; }
	bool Skip(size_t bytes)
	{
		if (!Has(bytes))
			return false;
		fPosition += bytes;
		return true;
	}
	bool Byte(uint8* value)
	{
		if (!Has(1))
			return false;
		*value = (uint8)fBuffer[fPosition++];
		return true;
	}
	bool Word(uint32* value)
	{
		if (!Has(4))
			return false;
		uint32 word = read32(fBuffer + fPosition);
		*value = fSwapped ? __builtin_bswap32(word) : word;
		fPosition += 4;
		return true;
	}
	// The next 'bytes' bytes, or null when the record would run past the message.
	const char* Take(size_t bytes)
	{
		if (!Has(bytes))
			return nullptr;
		const char* start = fBuffer + fPosition;
		fPosition += bytes;
		return start;
	}

private:
	const char* fBuffer;
	size_t fEnd;
	size_t fPosition;
	bool fSwapped;
};

// Width of the numbers an item of this type is made of, for byte-order conversion; 0 for
// bytes, strings and anything of unknown structure.
size_t element_size(type_code type)
{
	switch (type) {
		case B_INT16_TYPE: case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE: case B_UINT32_TYPE: case B_FLOAT_TYPE:
		case B_POINT_TYPE: case B_RECT_TYPE: case B_SIZE_TYPE:
			return 4;
		case B_INT64_TYPE: case B_UINT64_TYPE: case B_DOUBLE_TYPE:
			return 8;
		default:
			return 0;
	}
}

// Turning an item around needs to know it is made of the type's numbers: a rect that is not
// 16 bytes cannot be turned as four floats. Items needing no turning pass whatever they hold.
bool can_swap(type_code type, uint32 size)
{
	switch (type) {
		case B_INT16_TYPE: case B_UINT16_TYPE:
			return size == 2;
		case B_INT32_TYPE: case B_UINT32_TYPE: case B_FLOAT_TYPE: case B_SIZE_TYPE:
			// R5 machines were 32-bit: a size_t is one word there.
			return size == 4;
		case B_INT64_TYPE: case B_UINT64_TYPE: case B_DOUBLE_TYPE: case B_POINT_TYPE:
			return size == 8;
		case B_RECT_TYPE:
			return size == 16;
		default:
			return true;
	}
}

void swap_item(type_code type, char* item, uint32 size)
{
	size_t width = element_size(type);
	if (width == 0)
		return;
	for (size_t i = 0; i + width <= size; i += width)
		std::reverse(item + i, item + i + width);
}

// Decodes one record's items into the native encoding and adds the field.
status_t add_record(MessageFields& store, const char* name, uint8 nameLength, uint8 flags,
	type_code type, uint32 count, const char* data, uint32 length, bool swapped)
{
	bool fixedSize = (flags & kR5FieldFixedSize) != 0;
	std::vector<char> items;
	items.reserve(length);
	if (fixedSize) {
		if (length % count != 0)
			return B_BAD_VALUE;
		uint32 itemSize = length / count;
		items.assign(data, data + length);
		for (uint32 i = 0; i < count; i++) {
			char* item = items.data() + (size_t)i * itemSize;
			if (swapped) {
				if (!can_swap(type, itemSize))
					return B_BAD_VALUE;
				swap_item(type, item, itemSize);
			}
		}
	} else {
		// Every item is a length word and its bytes, padded to a multiple of 8.
		if (count > length / 8)
			return B_BAD_VALUE;
		Reader reader(data, length, 0, swapped);
		for (uint32 i = 0; i < count; i++) {
			uint32 itemSize;
			if (!reader.Word(&itemSize) || itemSize == 0 || itemSize > length)
				return B_BAD_VALUE;
			uint32 padding = (8 - (4 + itemSize) % 8) % 8;
			const char* item = reader.Take(itemSize);
			if (item == nullptr || !reader.Skip(padding))
				return B_BAD_VALUE;
			size_t at = items.size();
			items.resize(at + 4 + itemSize);
			write32(items.data() + at, itemSize);
			memcpy(items.data() + at + 4, item, itemSize);
			if (swapped) {
				if (!can_swap(type, itemSize))
					return B_BAD_VALUE;
				swap_item(type, items.data() + at + 4, itemSize);
			}
		}
		if (reader.Has(1))
			return B_BAD_VALUE;
	}

	MessageField::Pointer field = MessageField::Create(name, nameLength, type, fixedSize,
		hash_name(name, nameLength), (uint32)items.size());
	if (field == nullptr
		|| field->AppendEncoded(items.data(), (uint32)items.size(), count) != B_OK)
		return B_NO_MEMORY;
	store.dataSize += field->NameLength() + field->DataSize();
	store.fields.push_back(std::move(field));
	return B_OK;
}

}	// namespace

status_t unflatten_r5(MessageFields& store, uint32& what, const char* buffer, size_t size,
	bool swapped)
{
	if (size < kR5HeaderSize + 1)
		return B_BAD_VALUE;
	Reader header(buffer, size, 8, swapped);
	uint32 flattenedSize, messageWhat;
	uint8 flags;
	if (!header.Word(&flattenedSize) || !header.Word(&messageWhat) || !header.Byte(&flags))
		return B_BAD_VALUE;
	// The header and at least the terminator, all inside what the caller handed over.
	if (flattenedSize < kR5HeaderSize + 1 || flattenedSize > size)
		return B_BAD_VALUE;
	if ((flags & kR5FlagValid) == 0)
		return B_BAD_VALUE;

	Reader reader(buffer, flattenedSize, kR5HeaderSize, swapped);
	// Target and reply addresses mean nothing outside the sending machine.
	if ((flags & kR5FlagIncludeTarget) != 0 && !reader.Skip(4))
		return B_BAD_VALUE;
	if ((flags & kR5FlagIncludeReply) != 0 && !reader.Skip(12 + 4))
		return B_BAD_VALUE;

	for (;;) {
		uint8 fieldFlags;
		if (!reader.Byte(&fieldFlags))
			return B_BAD_VALUE;
		if ((fieldFlags & kR5FieldValid) == 0)
			break;
		if ((fieldFlags & ~0x0f) != 0)
			return B_BAD_VALUE;
		bool mini = (fieldFlags & kR5FieldMiniData) != 0;

		type_code type;
		uint32 count = 1, length;
		uint8 byte = 0, nameLength = 0;
		if (!reader.Word(&type))
			return B_BAD_VALUE;
		if ((fieldFlags & kR5FieldSingleItem) == 0) {
			if (mini ? !reader.Byte(&byte) : !reader.Word(&count))
				return B_BAD_VALUE;
			if (mini)
				count = byte;
		}
		if (mini ? !reader.Byte(&byte) : !reader.Word(&length))
			return B_BAD_VALUE;
		if (mini)
			length = byte;
		if (count == 0 || count > INT32_MAX || length == 0 || length > INT32_MAX)
			return B_BAD_VALUE;
		if (!reader.Byte(&nameLength))
			return B_BAD_VALUE;
		const char* name = reader.Take(nameLength);
		if (name == nullptr || memchr(name, '\0', nameLength) != nullptr)
			return B_BAD_VALUE;
		const char* data = reader.Take(length);
		if (data == nullptr)
			return B_BAD_VALUE;

		status_t status = add_record(store, name, nameLength, fieldFlags, type, count, data,
			length, swapped);
		if (status != B_OK)
			return status;
	}
	if (!store.Index())
		return B_BAD_VALUE;
	what = messageWhat;
	return B_OK;
}

}	// namespace BPrivate
