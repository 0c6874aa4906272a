#pragma once
// Number text now lives in Platform/NumberText.hpp; these names remain until their last users move.

#include "Platform/NumberText.hpp"

namespace flagwork {

using platform::parseIntegerText;
using platform::parseNumberText;

inline std::string doubleDescription(double value) { return platform::plainNumberText(value); }

}  // namespace flagwork
