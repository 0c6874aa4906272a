#include "Zolvec/ArrayUnsafeMemory.hpp"

#include "Platform/Precondition.hpp"

namespace zolvec::detail {

// Out of line so that the inline view accessors stay small.
[[noreturn]] void arrayMissingPointer() { platform::fatalError("Array is missing its pointer"); }

}  // namespace zolvec::detail
