/*
 * Prints a message to standard output as an indented tree. PrintToStream starts at depth 0;
 * print_message walks the fields and their items and hands each item's bytes to print_item. That
 * formats them by type or, for a nested message, unflattens them and calls print_message one level
 * deeper. The depth passed down sets both the indentation and the recursion limit.
 */
#include <Message.h>

#include "DecimalTextPrivate.h"
#include "MessagePrivate.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

using namespace BPrivate;

namespace {

// Nested messages are printed inside their parent, to a limited depth so that a hostile
// chain of messages cannot exhaust the stack.
constexpr int kMaxPrintDepth = 16;

// Takes the bytes from the highest down, so 0x4C4F4E47 prints as 'LONG'; one unprintable byte, as
// in 0x00000001, switches the whole code to hex.
void print_code(uint32 code)
{
	char text[5];
	bool printable = true;
	for (int i = 0; i < 4; i++) {
		text[i] = (char)(code >> (24 - 8 * i));
		if (!isprint((unsigned char)text[i]))
			printable = false;
	}
	text[4] = '\0';
	if (printable)
		printf("'%s'", text);
	else
		printf("0x%08" PRIx32, code);
}

void print_message(const BMessage& message, int depth);

void print_raw(type_code type, uint32 size)
{
	printf("(type ");
	print_code(type);
	printf(", %" PRIu32 " bytes)\n", size);
}

void print_item(type_code type, const char* data, uint32 size, int depth)
{
	// The argument only picks the type to read; memcpy copes with items at addresses not aligned
	// for it.
	auto as = [data](auto value) { memcpy(&value, data, sizeof(value)); return value; };
	// Items of other writers may be of any size: what does not fit its type prints as bytes.
	if (!item_fits_type(type, data, size)) {
		print_raw(type, size);
		return;
	}
	switch (type) {
		case B_STRING_TYPE:
			printf("string(\"%.*s\", %" PRIu32 " bytes)\n", (int)strnlen(data, size), data,
				size);
			return;
		case B_BOOL_TYPE:
			printf("bool(%s)\n", data[0] ? "true" : "false");
			return;
		case B_INT8_TYPE:
			printf("int8(%d)\n", (int)as(int8(0)));
			return;
		case B_INT16_TYPE:
			printf("int16(%d)\n", (int)as(int16(0)));
			return;
		case B_INT32_TYPE:
			printf("int32(%" PRId32 " or 0x%" PRIx32 ")\n", as(int32(0)), as(uint32(0)));
			return;
		case B_INT64_TYPE:
			printf("int64(%" PRId64 ")\n", as(int64(0)));
			return;
		case B_FLOAT_TYPE:
			printf("float(%s)\n", DecimalText(as(0.0f), 4).c_str());
			return;
		case B_DOUBLE_TYPE:
			printf("double(%s)\n", DecimalText(as(0.0), 8).c_str());
			return;
		case B_POINT_TYPE: {
			float v[2];
			memcpy(v, data, sizeof(v));
			printf("BPoint(x:%s, y:%s)\n", DecimalText(v[0], 1).c_str(),
				DecimalText(v[1], 1).c_str());
			return;
		}
		case B_RECT_TYPE: {
			float v[4];
			memcpy(v, data, sizeof(v));
			BRect(v[0], v[1], v[2], v[3]).PrintToStream();
			return;
		}
		case B_MESSAGE_TYPE: {
			BMessage child;
			// The depth is tested first, so at depth 16 a nested message is not even unflattened
			// and prints as its byte count, like one that fails to unflatten.
			if (depth >= kMaxPrintDepth || child.Unflatten(data, size) != B_OK) {
				printf("message(%" PRIu32 " bytes)\n", size);
				return;
			}
			print_message(child, depth + 1);
			return;
		}
		default:
			print_raw(type, size);
	}
}

void print_message(const BMessage& message, int depth)
{
	printf("BMessage(");
	print_code(message.what);
	printf(") {\n");
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			message.FindData(name, type, j, &data, &size);
			printf("%*s%s", 4 * (depth + 1), "", name);
			if (count > 1)
				printf("[%" PRId32 "]", j);
			printf(" = ");
			print_item(type, static_cast<const char*>(data), (uint32)size, depth);
		}
	}
	// Lines up with the field name that opened this message: a child at depth 1 closes after 4
	// spaces, where its parent's names start.
	printf("%*s}\n", 4 * depth, "");
}

}	// namespace

void BMessage::PrintToStream() const
{
	print_message(*this, 0);
}
