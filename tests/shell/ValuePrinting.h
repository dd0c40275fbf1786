#pragma once
// Settings objects in test messages: their readable form instead of bytes.
#include <ostream>

#include "platform/services/Value.h"

namespace rt {
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.debugString(); }
}  // namespace rt
