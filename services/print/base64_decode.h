// The decoder of the printer bytes that print orders carry as Base64 text.
#pragma once

// Decodes `len` bytes of standard Base64 at `in` into `out` and returns the
// number of bytes written. Tabs and spaces before the text, and tabs, spaces,
// line ends and minus signs after it, are ignored. With `out` null, returns
// an upper bound of that number (three bytes per group of four characters).
// -1 for a null `in` or a negative `len`; -2 for text that is not Base64.
int BASE64_Decode(const unsigned char* in, int len, char* out);
