// Reply texts as the request engine meets them: read into the reply records, and masked
// for the log. A masked text must never show a secret member's value in clear.
#include <string>

#include "engine/net/json.h"
#include "fuzz/fuzz_support.h"
#include "server/general.h"
#include "server/incentive.h"
#include "server/json2/json_base.h"
#include "server/json2/request_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::Text(data, size);
  std::string error;
  engine::json::ReadRecord<Ovrix::Json2::JsonBase>(text, &error);
  engine::json::ReadRecord<Ovrix::GeneralJson>(text, &error);
  engine::json::ReadRecord<Ovrix::IncentiveJson>(text, &error);
  const std::string masked = Ovrix::Json2::MaskReplyText(text);
  Ovrix::Json2::CutForLog(masked);
  // A readable reply holding a secret member with a long, distinctive string value: that
  // value must be gone from the masked text.
  if (auto parsed = engine::json::Parse(text)) {
    if (parsed->is_object()) {
      for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        if (!Ovrix::Json2::IsSecretName(it.key()) || !it->is_string()) continue;
        const std::string& value = it->get_ref<const std::string&>();
        if (value.size() >= 12 && value.find('*') == std::string::npos &&
            masked.find(value) != std::string::npos && text.find(value) == text.rfind(value)) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}
