#pragma once
// What the request log may show. Values of fields and reply members whose names look
// secret are replaced by a mask of fixed length, so not even their length leaks.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "devserver/form.h"

namespace devserver {

inline constexpr std::string_view kMask = "********";

// Names containing "password", "token", "secret" or "uid", in any letter case.
bool IsSecretName(std::string_view name);

// Names the log shows masked besides the secret ones: the player's id (both spellings the
// operations use) and the save snapshot, which holds the player's whole progress.
bool IsWithheldName(std::string_view name);

// A logged text keeps this many bytes at most, cut on a character boundary with its full
// size noted.
inline constexpr size_t kLogTextMax = 4096;
std::string CutForLog(std::string_view text, size_t max = kLogTextMax);

// A copy for the log in which every member with a secret or withheld name, at any depth,
// holds the mask, and every long string is cut.
nlohmann::ordered_json MaskJson(const nlohmann::ordered_json& value);

// "name=value name=value" for the log; secret and withheld values masked, long values
// shortened.
std::string DescribeFields(const std::vector<Field>& fields);

}  // namespace devserver
