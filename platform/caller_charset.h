#pragma once
// The character set of the caller's terminal. BBS terminals speak the PC's
// code page 437, which the door's screens are drawn in; many of today's
// terminals speak only UTF-8. The sysop chooses with SOE_CHARSET.

#include <memory>

#include "platform/caller_link.h"
#include "platform/environment.h"

namespace soe {

enum class CallerCharset { kCp437, kUtf8 };

// SOE_CHARSET "utf8" or "utf-8" (any case, blanks around ignored) asks for
// UTF-8. Unset, empty or anything else keeps CP437.
CallerCharset CallerCharsetFrom(const Environment& environment);

// The link the caller needs: `link` itself for CP437, wrapped in the
// translation for UTF-8. A null link stays null.
std::unique_ptr<CallerLink> LinkForCharset(std::unique_ptr<CallerLink> link, CallerCharset charset);

}  // namespace soe
