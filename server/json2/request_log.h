#pragma once
// Keeps credentials out of the request log: values of fields and reply members whose
// names hold "password", "token", "secret", "uid" or "AuthorizeUri" (any letter case) are shown as a run
// of asterisks of one fixed length, so the log tells neither the value nor its length.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ovrix::Json2 {

inline constexpr std::string_view kMaskedValue = "********";
// Shown in place of a reply that names a secret but nests too deep to be masked.
inline constexpr std::string_view kWithheldReply = "(withheld: the reply nests too deeply to be masked)";

// A logged value (a posted field, a reply text) keeps this many bytes at most; a longer
// one is cut on a character boundary and its full size noted, so that one large reply
// cannot fill the log file.
inline constexpr std::size_t kLogValueMax = 4096;

bool IsSecretName(std::string_view name);
std::string CutForLog(std::string_view text, std::size_t max = kLogValueMax);
// The reply text with the values of secret members masked at any depth. A text that is
// not JSON is scanned for "name": value pairs all the same; a text nested deeper than the
// JSON reader takes is withheld as a whole.
std::string MaskReplyText(std::string_view text);

}  // namespace Ovrix::Json2
