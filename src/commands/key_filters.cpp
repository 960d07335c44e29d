/*
 * Key filters for text boxes: each returns the key when the box admits it, and 0 to reject it.
 */
#include "commands/key_filters.h"

namespace lintor {

int FilterDigitKey(int key) {
    if ((key >= '0' && key <= '9') || key == KeyBackspace) return key;
    return 0;
}

int FilterHexKey(int key) {
    if ((key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f')) return key;
    return FilterDigitKey(key);
}

}  // namespace lintor
