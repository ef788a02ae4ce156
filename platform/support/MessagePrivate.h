/* Inside of BMessage: the field store shared by the message's source files. */
#ifndef _MESSAGE_PRIVATE_H
#define _MESSAGE_PRIVATE_H

#include <Message.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BPrivate {

// Magic numbers as read in host order from offset 0.
enum : uint32 {
	kMessageFormatHaiku = '1FMH',
	kMessageFormatR5 = 'FOB1',
	kMessageFormatR5Swapped = '1BOF'
};

constexpr uint32 kHeaderSize = 68;
constexpr uint32 kFieldHeaderSize = 24;
constexpr uint32 kHashTableSize = 5;

enum : uint32 {
	kMessageFlagValid = 0x0001,
	kMessageFlagPassByArea = 0x0080
};

enum : uint16 {
	kFieldFlagValid = 0x0001,
	kFieldFlagFixedSize = 0x0002
};

// A message never grows past what a signed 32-bit size (set files, ssize_t users) can carry.
constexpr uint64 kMaxFlattenedSize = 0x7fffffff;

inline uint16 read16(const char* p) { uint16 v; memcpy(&v, p, 2); return v; }
inline uint32 read32(const char* p) { uint32 v; memcpy(&v, p, 4); return v; }
inline void write16(char* p, uint16 v) { memcpy(p, &v, 2); }
inline void write32(char* p, uint32 v) { memcpy(p, &v, 4); }

// The hash of the flattened form's field table. x86 writers treat name bytes as signed.
uint32 hash_name(const char* name, size_t length, bool signedChars = true);

// False when an item cannot be read as a value of its type (a bool that is not one byte, a
// string without its NUL...). Unknown types are raw bytes and always pass. A message stores
// any bytes under any type, as set files of other writers hold them; only the typed readers
// and the printer ask this.
bool item_fits_type(type_code type, const char* item, uint32 size);

// One named field. The name lives right behind the object and never moves while the field
// exists; the items are stored as in the flattened form (variable-size items with their
// 4-byte length) in a small inline buffer that moves to the heap when it outgrows it.
class MessageField {
public:
	struct Deleter { void operator()(MessageField* field) const; };
	using Pointer = std::unique_ptr<MessageField, Deleter>;

	// nameLength excludes the NUL. Null when memory runs out.
	static Pointer Create(const char* name, uint32 nameLength, type_code type, bool fixedSize,
		uint32 hash, uint32 dataCapacity);
	Pointer Clone() const;

	const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
	uint32 NameLength() const { return fNameLength; }	// with the NUL
	uint32 Hash() const { return fHash; }
	type_code Type() const { return fType; }
	bool IsFixedSize() const { return fFixedSize; }
	uint32 Count() const { return fCount; }
	uint32 DataSize() const { return fDataSize; }
	const char* Data() const { return fItems; }
	uint32 ItemSize() const { return fCount > 0 ? fDataSize / fCount : 0; }

	bool HasName(const char* name, uint32 nameLength, uint32 hash) const
	{
		return fHash == hash && fNameLength == nameLength + 1
			&& memcmp(Name(), name, nameLength) == 0;
	}

	// Appends one item; the caller has checked its size against the field.
	status_t AddItem(const void* data, uint32 size);
	// Appends already encoded items (flattened layout) in one go.
	status_t AppendEncoded(const char* data, uint32 size, uint32 count);
	void ItemAt(uint32 index, const char** data, uint32* size) const;
	status_t ReplaceItem(uint32 index, const void* data, uint32 size);
	void RemoveItem(uint32 index);

private:
	MessageField() = default;
	~MessageField();
	MessageField(const MessageField&) = delete;
	MessageField& operator=(const MessageField&) = delete;

	status_t Reserve(uint64 size);
	uint32 OffsetOf(uint32 index) const;

	static constexpr uint32 kInlineSize = 88;

	type_code fType = 0;
	uint32 fCount = 0;
	uint32 fNameLength = 0;
	uint32 fDataSize = 0;
	uint32 fCapacity = kInlineSize;
	uint32 fHash = 0;
	bool fFixedSize = true;
	char* fItems = fInline;
	char fInline[kInlineSize];
};

// The field store. dataSize is the data section's length (every name and its items).
// Fields keep their order. An index finds each by its name, and a removed one leaves a hole
// that goes once holes outnumber the fields: finding, adding and removing a field cost no
// more in a message of a million fields than in one of ten. Reading never changes the
// store, so that threads may read one message at once.
class MessageFields {
public:
	// In order; null where a field was removed. The readers of flattened messages fill it
	// in, and then Index() it.
	std::vector<MessageField::Pointer> fields;
	uint64 dataSize = 0;

	size_t Count() const { return fields.size() - fHoles; }
	// The field of that number among those there are, or null.
	MessageField* At(size_t number) const;
	MessageField* Find(const char* name, size_t length) const;
	MessageField* Find(const char* name) const { return Find(name, strlen(name)); }
	void Append(MessageField::Pointer field);
	void Remove(const MessageField* field);
	// Indexes the fields a reader put in; false when two share a name.
	bool Index();
	void Clear();

private:
	// Keyed with a secret of the process, so that no message can be made whose names all
	// fall on one entry of the index.
	struct NameHash {
		size_t operator()(std::string_view name) const;
	};

	void Compact();

	std::unordered_map<std::string_view, size_t, NameHash> fIndex;
	size_t fHoles = 0;
};

// Both readers fill an empty store. Every failure leaves it to be emptied by the caller.
status_t unflatten_haiku(MessageFields& store, uint32& what, const char* buffer, size_t size);
status_t unflatten_r5(MessageFields& store, uint32& what, const char* buffer, size_t size,
	bool swapped);


}	// namespace BPrivate

struct BMessage::Data : BPrivate::MessageFields {
};

#endif
