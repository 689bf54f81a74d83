#pragma once

// Journal bytes written by hand, field by field, for the tests of the decoder.

#include <cstdint>
#include <string>
#include <vector>

namespace vxn::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A string: its 16-bit length, then its bytes.
inline Bytes Text(const std::string& s) {
    Bytes b{static_cast<std::uint8_t>(s.size()), static_cast<std::uint8_t>(s.size() >> 8)};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

/// `times` strings `s` one after the other.
inline Bytes Texts(const std::string& s, int times) {
    Bytes b;
    for (int i = 0; i < times; ++i)
        b = std::move(b) + Text(s);
    return b;
}

inline Bytes U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

/// The head of a one-dimensional string array: dimensions, element count, lower bound 0.
inline Bytes ArrayHead(std::uint32_t elements) {
    return Bytes{1, 0} + U32(elements) + U32(0);
}

} // namespace vxn::test
