#pragma once
// Keeps credentials out of the request log: values of fields and reply members whose
// names hold "password", "token", "secret", "uid" or "AuthorizeUri" (any letter case) are shown as a run
// of asterisks of one fixed length, so the log tells neither the value nor its length.

#include <string>
#include <string_view>

namespace Ovrix::Json2 {

inline constexpr std::string_view kMaskedValue = "********";

bool IsSecretName(std::string_view name);
// The reply text with the values of secret members masked at any depth. A text that is
// not JSON is scanned for "name": value pairs all the same.
std::string MaskReplyText(std::string_view text);

}  // namespace Ovrix::Json2
