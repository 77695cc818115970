// Names and texts from files as they appear in messages. Control characters (C0, DEL and
// C1, U+0080..U+009F) become escapes such as "\x1b" or "\u009b", so that a name holding
// "ESC ] 0 ; ... BEL" cannot retitle, clear or rewrite the terminal of whoever reads the
// message; text without them comes back unchanged. quotedName() puts a name between “ and ”.
#pragma once

#include <string>
#include <string_view>

namespace zavrin::translate {

// Every control character escaped, line feeds included: for a name, or a one-line text.
std::string escapeControls(std::string_view text);

// The same for whole messages, whose line feeds join their lines: those stay as they are.
std::string escapeControlsKeepingLines(std::string_view text);

// “name” with its control characters escaped.
std::string quotedName(std::string_view name);

}  // namespace zavrin::translate
