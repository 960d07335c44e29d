// Per-key filters of text boxes: a filter gives the key back when the box
// admits it and 0 otherwise (the caller then discards the key).
#pragma once

namespace lintor {

inline constexpr int KeyBackspace = 8;
inline constexpr int KeyEnter = 13;

// "0"-"9" and backspace.
int FilterDigitKey(int key);

// "0"-"9", "A"-"F", "a"-"f" (unchanged) and backspace.
int FilterHexKey(int key);

}  // namespace lintor
