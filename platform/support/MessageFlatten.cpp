#include <Message.h>

#include "MessagePrivate.h"

using namespace BPrivate;

ssize_t BMessage::FlattenedSize() const
{
	if (fData == nullptr)
		return kHeaderSize;
	return (ssize_t)(kHeaderSize + kFieldHeaderSize * fData->Count() + fData->dataSize);
}

// Writes the native layout in host order: header, field headers, then every field's name and
// items in field order, with the hash chains a native reader walks to find fields.
status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	if (size < FlattenedSize())
		return B_BUFFER_OVERFLOW;

	size_t fieldCount = fData ? fData->Count() : 0;
	uint32 dataSize = fData ? (uint32)fData->dataSize : 0;
	// The store's places, holes left by removed fields among them.
	size_t places = fData ? fData->fields.size() : 0;

	int32 buckets[kHashTableSize] = { -1, -1, -1, -1, -1 };
	char* fieldHeader = buffer + kHeaderSize;
	char* data = fieldHeader + kFieldHeaderSize * fieldCount;

	// Walking backwards and pushing each field onto its bucket's front leaves every chain in
	// ascending field order, as a message built by adding has it.
	for (size_t place = places, i = fieldCount; place-- > 0;) {
		if (fData->fields[place] == nullptr)
			continue;
		const MessageField& field = *fData->fields[place];
		i--;
		uint32 bucket = field.Hash() % kHashTableSize;
		write32(fieldHeader + kFieldHeaderSize * i + 20, (uint32)buckets[bucket]);
		buckets[bucket] = (int32)i;
	}

	uint32 offset = 0;
	for (size_t place = 0, i = 0; place < places; place++) {
		if (fData->fields[place] == nullptr)
			continue;
		const MessageField& field = *fData->fields[place];
		char* header = fieldHeader + kFieldHeaderSize * i++;
		write16(header, field.IsFixedSize() ? kFieldFlagValid | kFieldFlagFixedSize
			: kFieldFlagValid);
		write16(header + 2, (uint16)field.NameLength());
		write32(header + 4, field.Type());
		write32(header + 8, field.Count());
		write32(header + 12, field.DataSize());
		write32(header + 16, offset);
		memcpy(data + offset, field.Name(), field.NameLength());
		memcpy(data + offset + field.NameLength(), field.Data(), field.DataSize());
		offset += field.NameLength() + field.DataSize();
	}

	write32(buffer, kMessageFormatHaiku);
	write32(buffer + 4, what);
	write32(buffer + 8, kMessageFlagValid);
	// target, current specifier, area, reply port, reply target, reply team: none.
	for (int i = 0; i < 6; i++)
		write32(buffer + 12 + 4 * i, (uint32)-1);
	write32(buffer + 36, dataSize);
	write32(buffer + 40, (uint32)fieldCount);
	write32(buffer + 44, kHashTableSize);
	for (uint32 i = 0; i < kHashTableSize; i++)
		write32(buffer + 48 + 4 * i, (uint32)buckets[i]);
	return B_OK;
}
