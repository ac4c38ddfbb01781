#pragma once

#include <bit>
#include <cstdint>

// Numbers put into a binary document in little-endian order, whatever the machine's.
namespace norvix::exporting {

inline void put16(char* at, std::uint16_t value) {
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

inline void put32(char* at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        at[byte] = char((value >> (8 * byte)) & 0xFF);
}

// An IEEE 754 double.
inline void putDouble(char* at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int byte = 0; byte < 8; ++byte)
        at[byte] = char((bits >> (8 * byte)) & 0xFF);
}

} // namespace norvix::exporting
