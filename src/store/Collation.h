#pragma once

#include <QByteArrayView>
#include <QLocale>

#include <array>
#include <cstdint>
#include <string>

// The register's Romanian order of text, at the speed of the bytes. The collator's key costs
// about a microsecond a value; for text whose every byte the collator weighs on its own, one
// weight a level (primary, secondary, tertiary), a key built from per-byte tables orders
// exactly as the collator's does. The tables are measured from the collator itself once, so
// that they follow whatever collation the system provides.
namespace norvix::store::collation {

// The locale of the register's order.
QLocale romanian();

class ByteWeights {
public:
    // Built from a collator for `romanian()`; costs a few milliseconds.
    ByteWeights();

    // Appends to `key` the key of `bytes` (Windows-1250) and returns true, when every byte is
    // one the tables weigh; otherwise returns false and `key` is unspecified. Keys compare as
    // byte strings (std::string::compare), in the collator's order.
    bool appendKey(QByteArrayView bytes, std::string& key) const;

    // Whether the tables weigh the byte (its character takes one weight a level).
    bool weighs(unsigned char byte) const { return primary_[byte] != 0; }

private:
    std::array<std::uint8_t, 256> primary_{};
    std::array<std::uint8_t, 256> secondary_{};
    std::array<std::uint8_t, 256> tertiary_{};
};

// One set of tables for the whole program, built at first use; safe from any thread.
const ByteWeights& byteWeights();

} // namespace norvix::store::collation
