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

// A copy in which every member with a secret name, at any depth, holds the mask.
nlohmann::ordered_json MaskJson(const nlohmann::ordered_json& value);

// "name=value name=value" for the log; secret values masked, long values shortened.
std::string DescribeFields(const std::vector<Field>& fields);

}  // namespace devserver
