// Names and texts from files as they appear in messages. Control characters (C0, DEL and
// C1, U+0080..U+009F) become escapes such as "\x1b" or "\u009b", so that a name holding
// "ESC ] 0 ; ... BEL" cannot retitle, clear or rewrite the terminal of whoever reads the
// message; text without them comes back unchanged. quotedName() puts a name between “ and ”:
// names that come from inside files (namespace, ID, variable and language names) are quoted
// through it. Paths, file names and settings values are put between “ and ” as they stand;
// the front end escapes the control characters of whatever it prints.
#pragma once

#include <string>
#include <string_view>

namespace zavrin::text {

// Every control character escaped, line feeds included: for a name, or a one-line text.
std::string escapeControls(std::string_view text);

// The same for whole messages, whose line feeds join their lines: those stay as they are.
std::string escapeControlsKeepingLines(std::string_view text);

// How a quoted name's bytes are made safe: one of the two above, or a caller's own.
using NameEscape = std::string (*)(std::string_view);

// “name” with its control characters escaped (by `escape`, when a message shows names the
// way its own output does).
std::string quotedName(std::string_view name, NameEscape escape = escapeControls);

}  // namespace zavrin::text
