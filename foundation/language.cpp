#include "foundation/language.h"

#include "engine/core/log.h"
#include "foundation/localization.h"

std::string ToString(Language::LANGUAGE language) {
  switch (language) {
    case Language::LANGUAGE::Japanese:
      return "Japanese";
    case Language::LANGUAGE::English:
      return "English";
  }
  return {};
}

void Language::SetLanguage() {
  NowLanguage = LANGUAGE::Japanese;
  Localization::Initialize(ToString(LANGUAGE::Japanese));
  engine::LogInfo("言語設定完了");
}
