#pragma once
// Statistics of generated series, built on the reductions of Statistics.hpp.

#include "Zolvec/Statistics.hpp"

// ---- Random series ----
#include "Zolvec/Ext/Statistics2Random.hpp"
