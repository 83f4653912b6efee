// The texts table asset, then lookups over what it read.
#include <string>

#include "foundation/localization.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string error;
  auto table = Localization::Parse(fuzz::Text(data, size), &error);
  if (!table) return 0;
  Localization::Use(std::make_unique<Localization>(std::move(*table)));
  const auto& keys = Localization::Keys();
  const std::size_t languages = Localization::Languages().size();
  for (std::size_t i = 0; i < keys.size() && i < 64; ++i) {
    for (int column = -1; column <= static_cast<int>(languages); ++column) {
      Localization::TextOf(&Localization::Data(), keys[i], column);
    }
    Localization::GetText(keys[i]);
  }
  Localization::GetText("no such key");
  Localization::Use(nullptr);
  return 0;
}
