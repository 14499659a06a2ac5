#pragma once

#include <cstdint>

namespace linkwright {

// Fields in network byte order, as every header we write carries them.
inline void put16(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}

inline void put32(std::uint8_t* p, std::uint32_t value) {
  put16(p, value >> 16);
  put16(p + 2, value & 0xFFFF);
}

}  // namespace linkwright
