#pragma once

namespace kivo {

// The keys the kiosk's keypad sends, and what each means to the keypad
// navigator (see KeypadNavigator for the whole map).
enum class KeypadKey { None, Previous, Next, Up, Down, Select, Back, Help, ReadPage, LargeText, VolumeUp, VolumeDown };

// Whether a text field has the keyboard focus: then Backspace, + and -
// are typing, not the keypad's.
enum class Typing { No, Yes };

// What the Qt key `key` means on the keypad; None for a key it leaves to
// the focused widget.
KeypadKey keypadKeyFor(int key, Typing typing);

}  // namespace kivo
