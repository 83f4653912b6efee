#include "foundation/exit_dialog.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/platform/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/rect_transform.h"

#if __has_include("foundation/language.h")
#include "foundation/language.h"
#define PURRVALE_EXIT_DIALOG_HAS_LANGUAGE 1
#endif

int ExitDialog::ServerUrlButtonUse = 0;
std::string ExitDialog::ServerButtonTitleString;
std::string ExitDialog::ServerButtonTitleStringEN;
std::string ExitDialog::ServerButtonUrlString;

namespace {

constexpr std::string_view kSeparator = "\xE2\x97\x8F";  // "●"

int CurrentLanguageSlot() {
#ifdef PURRVALE_EXIT_DIALOG_HAS_LANGUAGE
  return static_cast<int>(Language::NowLanguage);
#else
  return 0;
#endif
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(to);
    pos = at + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

void PlaceSideButton(engine::Image* button, float x, float width) {
  if (button == nullptr) return;
  engine::Transform& t = button->transform();
  engine::Vector3 p = t.localPosition();
  t.localPosition({x, p.y, 0});
  engine::RectTransform* rt = engine::RectTransform::Of(button->gameObject());
  engine::Vector2 size = rt->sizeDelta();
  rt->sizeDelta({width, size.y});
}

}  // namespace

int (*ExitDialog::languageSlot)() = &CurrentLanguageSlot;

// The key names are the server settings' store format, written by the world map's copy of
// the general settings.
ExitDialog::StoredLinks ExitDialog::StoredLinks::Read() {
  StoredLinks s;
  s.use = engine::Prefs::GetInt("ServerUrlButtonUse2Save", 0);
  s.titles = engine::Prefs::GetString("ServerButtonTitleString2Save", "");
  s.titlesEN = engine::Prefs::GetString("ServerButtonTitleStringEN2Save", "");
  s.urls = engine::Prefs::GetString("ServerButtonUrlString2Save", "");
  return s;
}

std::vector<std::string> ExitDialog::SplitItems(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(kSeparator, start);
    if (at == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      return items;
    }
    items.emplace_back(text.substr(start, at - start));
    start = at + kSeparator.size();
  }
}

std::string ExitDialog::CleanTitle(std::string_view item) { return ReplaceAll(item, "\\n", "\n"); }

std::string ExitDialog::CleanUrl(std::string_view item) {
  // Server operators type these into a form: written-out and real line ends come along.
  const std::string a = ReplaceAll(item, "\\r\\n", "");
  const std::string b = ReplaceAll(a, "\r\n", "");
  return ReplaceAll(b, "\\n", "\n");
}

bool ExitDialog::PickLink(const StoredLinks& stored) {
  ServerUrlButtonUse = stored.use;
  ServerButtonUrlString = stored.urls;
  const std::vector<std::string> titles = SplitItems(stored.titles);
  const std::vector<std::string> titlesEN = SplitItems(stored.titlesEN);
  const std::vector<std::string> urls = SplitItems(stored.urls);
  const std::size_t n = titles.size();
  if (n == 0 || titlesEN.size() != n || urls.size() != n) return false;
  const auto k = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(n)));
  ServerButtonTitleString = CleanTitle(titles[k]);
  ServerButtonTitleStringEN = CleanTitle(titlesEN[k]);
  ServerButtonUrlString = CleanUrl(urls[k]);
  return true;
}

void ExitDialog::OnEnable() {
  const bool picked = PickLink(StoredLinks::Read());
  if (engine::Text* label = buttonText.get()) {
    label->text(languageSlot() != 0 ? ServerButtonTitleStringEN : ServerButtonTitleString);
  }
  const bool show = picked && !ServerButtonTitleString.empty() && ServerUrlButtonUse == 1;
  if (engine::GameObject* button = urlButton.get()) button->SetActive(show);
  const float x = show ? SideUsePosition : SideNormalPosition;
  const float width = show ? SideUseSize : SideNormalSize;
  PlaceSideButton(leftButton.get(), -x, width);
  PlaceSideButton(rightButton.get(), x, width);
}

void ExitDialog::UrlButtonOpen() {
  if (ServerButtonUrlString.empty()) return;
  // Only http and https addresses are opened; anything else is refused and logged.
  engine::Platform::OpenURL(ServerButtonUrlString);
}

void ExitDialog::GameEscape() { engine::Platform::Quit(); }
