/*
 * Checks that a text is valid UTF-8 by stepping through it one character length at a time.
 */
#include "fuzz_support.h"

#include "files/cp932.h"

namespace lintor::fuzz {

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8CharLength(s, i);
        // A zero length fails the whole text, and stopping here keeps the loop from never
        // advancing.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace lintor::fuzz
