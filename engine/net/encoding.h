#pragma once
// Text encodings shared by the HTTP form, request signing and the save transfer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

// RFC 3986 percent-encoding of the UTF-8 bytes: A-Z a-z 0-9 - . _ ~ stay, every other
// byte becomes %XX with upper-case hex digits (a blank is %20, never "+").
std::string PercentEncode(std::string_view text);
// Reverses PercentEncode. "+" is kept as it is (it is not a blank in a URI).
// A "%" not followed by two hex digits gives nothing.
std::optional<std::string> PercentDecode(std::string_view text);

// Standard Base64 alphabet with "=" padding (RFC 4648 section 4).
std::string Base64Encode(std::string_view bytes);
std::string Base64Encode(const Bytes& bytes);
// Strict: wrong length, characters outside the alphabet or misplaced padding give nothing.
std::optional<Bytes> Base64Decode(std::string_view text);

// Lower-case hex of the bytes.
std::string ToHex(const Bytes& bytes);

}  // namespace engine
