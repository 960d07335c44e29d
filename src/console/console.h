// The direct command console's device side.
#pragma once

#include <string>

#include "link/link.h"

namespace lintor {

// Send of the console: an empty line (20 ms) and "DIRECT" (40 ms), both
// replies ignored, then the text exactly as typed with CR LF (40 ms).
// Gives that last reply unchanged; no judgement is made.
std::string SendDirectCommand(Link& link, const std::string& text);

}  // namespace lintor
