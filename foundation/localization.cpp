#include "foundation/localization.h"

#include <algorithm>

#include "engine/assets/text_assets.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "foundation/font_manager.h"

std::unique_ptr<Localization> Localization::_instance;

namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

std::string Unescape(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (c == '\\' && i + 1 < cell.size()) {
      char n = cell[i + 1];
      if (n == 'n') { out += '\n'; ++i; continue; }
      if (n == 't') { out += '\t'; ++i; continue; }
      if (n == '\\') { out += '\\'; ++i; continue; }
    }
    out += c;
  }
  return out;
}

std::vector<std::string> SplitCells(std::string_view line, char split) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t end = line.find(split, start);
    if (end == std::string_view::npos) {
      cells.push_back(Unescape(line.substr(start)));
      break;
    }
    cells.push_back(Unescape(line.substr(start, end - start)));
    start = end + 1;
  }
  return cells;
}

bool Skipped(std::string_view line) {
  return line.empty() || line.front() == '#' ||
         std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// ---- the table's entries -------------------------------------------------------------

void Localization::KeyAndUGUIText::Set(const std::vector<KeyValue>* data, int column) {
  Set(TextOf(data, key, column));
}

void Localization::KeyAndUGUIText::Set(const std::vector<KeyValue>* data, int column,
                                        const std::string& newKey) {
  key = newKey;
  Set(data, column);
}

void Localization::KeyAndUGUIText::Set(const std::vector<KeyValue>* data,
                                        const std::vector<std::string>* languages,
                                        const std::string& language) {
  if (languages == nullptr || languages->empty()) return;
  Set(data, GetLanguageIndex(language));
}

void Localization::KeyAndUGUIText::Set(const std::vector<KeyValue>* data,
                                        const std::vector<std::string>* languages,
                                        const std::string& language, const std::string& newKey) {
  if (languages == nullptr || languages->empty()) return;
  key = newKey;
  Set(data, GetLanguageIndex(language));
}

bool Localization::KeyAndUGUIText::Set(const std::string& value) {
  engine::Text* widget = text.get();
  if (widget == nullptr) return false;
  widget->text(value);
  return true;
}

// ---- the copy in use -----------------------------------------------------------------

Localization& Localization::Instance() {
  if (!_instance) {
    _instance = std::make_unique<Localization>();
    if (std::optional<std::string> text = engine::Assets::LoadText(LocalizationPath)) {
      std::string error;
      if (std::optional<Localization> table = Parse(*text, &error)) {
        *_instance = std::move(*table);
      } else {
        engine::LogError("Localization: the texts asset cannot be read: " + error);
      }
    }
  }
  return *_instance;
}

void Localization::Use(std::unique_ptr<Localization> table) { _instance = std::move(table); }

std::optional<Localization> Localization::Parse(std::string_view text, std::string* error) {
  Localization table;
  std::vector<std::string_view> lines = SplitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && Skipped(lines[i])) ++i;
  if (i == lines.size()) {
    if (error) *error = "no header line";
    return std::nullopt;
  }
  std::vector<std::string> header = SplitCells(lines[i], table._split);
  if (header.size() < 2) {
    if (error) *error = "the header line names no language column";
    return std::nullopt;
  }
  table._languages.assign(header.begin() + 1, header.end());
  const std::size_t columns = table._languages.size();
  for (++i; i < lines.size(); ++i) {
    if (Skipped(lines[i])) continue;
    std::vector<std::string> cells = SplitCells(lines[i], table._split);
    const std::string where = "Localization line " + std::to_string(i + 1);
    if (cells[0].empty()) {
      engine::LogError(where + ": a row without a key is skipped");
      continue;
    }
    std::string key = std::move(cells[0]);
    std::vector<std::string> values(std::make_move_iterator(cells.begin() + 1),
                                    std::make_move_iterator(cells.end()));
    if (values.size() > columns) {
      engine::LogWarning(where + " (" + key + "): more texts than language columns; the rest is dropped");
      values.resize(columns);
    } else if (values.size() < columns) {
      engine::LogWarning(where + " (" + key + "): fewer texts than language columns");
    }
    if (GetKeyValue(key, &table._data) != nullptr) {
      engine::LogWarning(where + ": key " + key + " appears again; the first row is used");
    }
    table._keys.push_back(key);
    table._data.emplace_back(std::move(key), std::move(values));
  }
  return table;
}

// ---- lookups -------------------------------------------------------------------------

const Localization::KeyValue* Localization::GetKeyValue(const std::string& key,
                                                        const std::vector<KeyValue>* data) {
  if (data == nullptr) return nullptr;
  for (const KeyValue& kv : *data) {
    if (kv.key == key) return &kv;
  }
  return nullptr;
}

std::string Localization::TextOf(const std::vector<KeyValue>* data, const std::string& key, int column) {
  const KeyValue* kv = GetKeyValue(key, data);
  if (kv == nullptr || column < 0 || static_cast<std::size_t>(column) >= kv->values.size()) return {};
  return kv->values[static_cast<std::size_t>(column)];
}

int Localization::GetLanguageIndex(const std::string& mainLanguage) {
  const std::vector<std::string>& languages = Instance()._languages;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i] == mainLanguage) return static_cast<int>(i);
  }
  return 0;
}

std::string Localization::GetText(const std::string& key) {
  Localization& t = Instance();
  return TextOf(&t._data, key, GetLanguageIndex(t._mainLanguage));
}

const std::string& Localization::CurrentLanguage() { return Instance()._mainLanguage; }
const std::vector<std::string>& Localization::Languages() { return Instance()._languages; }
const std::vector<std::string>& Localization::Keys() { return Instance()._keys; }
const std::vector<Localization::KeyValue>& Localization::Data() { return Instance()._data; }

// ---- registration and filling ----------------------------------------------------------

bool Localization::Initialize(const std::string& language) {
  Localization& t = Instance();
  t._mainLanguage = language;
  FontManager* fonts = FontManager::Incetanse.get();
  const bool running = engine::App::TryCurrent() != nullptr;
  // Index loops: a widget's text setter must not be able to invalidate the walk.
  for (std::size_t i = 0; i < t._keyAndUGUITextList.size(); ++i) {
    KeyAndUGUIText& entry = t._keyAndUGUITextList[i];
    engine::Text* widget = entry.text.get();
    if (widget == nullptr) continue;
    if (!t._languages.empty()) entry.Set(&t._data, &t._languages, language);
    if (running && fonts != nullptr) fonts->ChinieseSet(widget);
  }
  for (std::size_t i = 0; i < t._lcalizationImageList.size(); ++i) {
    if (LocalizationImage* image = t._lcalizationImageList[i].get()) image->ChangeImage();
  }
  return true;
}

void Localization::SetLocalizationText(const std::string& key, engine::Text* text) {
  SetLocalizationText(key, text, Instance()._mainLanguage);
}

void Localization::SetLocalizationText(const std::string& key, engine::Text* text, const std::string& language) {
  if (text == nullptr || key.empty()) return;
  Localization& t = Instance();
  std::vector<KeyAndUGUIText>& list = t._keyAndUGUITextList;
  std::optional<std::size_t> found;
  for (std::size_t i = list.size(); i-- > 0;) {
    engine::Text* widget = list[i].text.get();
    if (widget == nullptr) {
      // Entries above i have been looked at already, so erasing here moves nothing unseen.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (widget == text) {
      list[i].key = key;
      found = i;
      break;
    }
  }
  if (!found) {
    list.emplace_back(key, text);
    found = list.size() - 1;
  }
  if (t._languages.empty()) return;
  list[*found].Set(&t._data, &t._languages, language);
}

void Localization::SetLocalizationImage(LocalizationImage* image) {
  if (image == nullptr) return;
  Localization& t = Instance();
  for (const auto& ref : t._lcalizationImageList) {
    if (ref.get() == image) return;
  }
  t._lcalizationImageList.emplace_back(image);
}

// ---- the components --------------------------------------------------------------------

void LocalizationUGUI::OnEnable() {
  if (!text) text = GetComponent<engine::Text>();
  Localization::SetLocalizationText(key, text.get());
}

void LocalizationUGUICustom::OnEnable() {
  if (!text) text = GetComponent<engine::Text>();
  Localization::SetLocalizationText(std::to_string(key), text.get());
  if (FontManager* fonts = FontManager::Incetanse.get()) {
    if (engine::Text* widget = text.get()) fonts->ChinieseSet(widget);
  }
}

void LocalizationImage::OnEnable() {
  if (imageList.empty()) return;
  Localization::SetLocalizationImage(this);
  ChangeImage();
}

void LocalizationImage::ChangeImage() {
  const std::vector<std::string>& languages = Localization::Languages();
  const std::string& current = Localization::CurrentLanguage();
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i] == current) {
      ChangeImage(static_cast<int>(i));
      return;
    }
  }
}

void LocalizationImage::ChangeImage(int position) {
  if (!image) image = GetComponent<engine::Image>();
  engine::Image* widget = image.get();
  if (widget == nullptr || position < 0 || static_cast<std::size_t>(position) >= imageList.size()) return;
  widget->sprite(imageList[static_cast<std::size_t>(position)]);
}
