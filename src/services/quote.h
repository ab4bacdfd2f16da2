// Quoting of outside text inside error messages, so that a stray control
// character, an invisible one or a broken byte shows up instead of hiding.
#pragma once

#include <string>
#include <string_view>

// `s` in double quotes. Kept as they are: printable ASCII and well-formed
// UTF-8 characters that show something. Escaped: the quote and the
// backslash with a backslash; \a \b \f \n \r \t \v by name; other ASCII
// control bytes and bytes that are not UTF-8 as \xHH; C1 controls and the
// invisible format characters (zero-width marks, line and paragraph
// separators, the byte-order mark) as \uHHHH.
std::string Quote(std::string_view s);

// The same escapes without the quotes and with the double quote kept as it
// is: outside text made safe to write into a line of a text file, where a
// line break or a broken byte must not start a line of its own.
std::string EscapeText(std::string_view s);
