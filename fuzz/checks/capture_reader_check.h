#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace linkwright::fuzz {

// Reads bytes as a capture file and rates every stream found. Returns the
// first broken property, or "" when all hold: the reader either refuses the
// bytes with a CaptureError or gives streams whose rating adds up (received
// and lost make the expected count, every packet from the first to the last
// is rated once, the figures are finite and in order).
std::string checkCaptureBytes(std::span<const std::uint8_t> bytes);

}  // namespace linkwright::fuzz
