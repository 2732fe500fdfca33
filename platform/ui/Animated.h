#pragma once

namespace kivo {

// Whether a screen change, a scroll or a dismissal runs its short animation or
// happens at once.
enum class Animated { No, Yes };

}  // namespace kivo
