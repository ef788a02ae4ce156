/* Type codes of message fields: four characters read big-endian. */
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

/* Four-character constants draw a warning by default; a program that includes the installed
   libprefs header should not get them for code that is not its own. */
#pragma GCC system_header

enum {
	B_ANY_TYPE          = 'ANYT',
	B_BOOL_TYPE         = 'BOOL',
	B_CHAR_TYPE         = 'CHAR',
	B_DOUBLE_TYPE       = 'DBLE',
	B_FLOAT_TYPE        = 'FLOT',
	B_INT8_TYPE         = 'BYTE',
	B_INT16_TYPE        = 'SHRT',
	B_INT32_TYPE        = 'LONG',
	B_INT64_TYPE        = 'LLNG',
	B_UINT8_TYPE        = 'UBYT',
	B_UINT16_TYPE       = 'USHT',
	B_UINT32_TYPE       = 'ULNG',
	B_UINT64_TYPE       = 'ULLG',
	B_MESSAGE_TYPE      = 'MSGG',
	B_MESSENGER_TYPE    = 'MSNG',
	B_POINTER_TYPE      = 'PNTR',
	B_POINT_TYPE        = 'BPNT',
	B_RAW_TYPE          = 'RAWT',
	B_RECT_TYPE         = 'RECT',
	B_REF_TYPE          = 'RREF',
	B_RGB_COLOR_TYPE    = 'RGBC',
	B_RGB_32_BIT_TYPE   = 'RGBB',
	B_SIZE_TYPE         = 'SIZE',
	B_STRING_TYPE       = 'CSTR',
	B_MIME_TYPE         = 'MIME'
};

#endif
