#pragma once
// The texts table ("Localization" asset): one row per key, one column of texts per language
// name. Text widgets and images that carry a key register here when they are enabled and
// are filled again whenever the language is set.
//
// The asset is UTF-8 text: a header line "key<TAB>Japanese<TAB>English", then one line per
// key with its texts in the header's column order. Blank lines and lines starting with '#'
// are skipped; inside a cell "\n" is a line break, "\t" a tab and "\\" a backslash.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class LocalizationImage;

class Localization final {
 public:
  static constexpr std::string_view LocalizationPath = "Localization";

  class KeyValue {
   public:
    KeyValue(std::string key, std::vector<std::string> values)
        : key(std::move(key)), values(std::move(values)) {}
    std::string key;
    std::vector<std::string> values;
  };

  class KeyAndUGUIText {
   public:
    KeyAndUGUIText(std::string key, engine::Text* text) : key(std::move(key)), text(text) {}
    std::string key;
    engine::Ref<engine::Text> text;

    // Writes this entry's key's text in `column` to the widget.
    void Set(const std::vector<KeyValue>* data, int column);
    // The same after making `newKey` this entry's key.
    void Set(const std::vector<KeyValue>* data, int column, const std::string& newKey);
    // By column name; nothing when the column-name list is missing or empty.
    void Set(const std::vector<KeyValue>* data, const std::vector<std::string>* languages,
             const std::string& language);
    void Set(const std::vector<KeyValue>* data, const std::vector<std::string>* languages,
             const std::string& language, const std::string& newKey);
    // Writes `value` when the widget still exists; whether it wrote.
    bool Set(const std::string& value);
  };

  char _split = '\t';
  std::string _mainLanguage = "Japanese";
  std::vector<std::string> _languages;
  std::vector<std::string> _keys;
  std::vector<KeyValue> _data;
  std::vector<KeyAndUGUIText> _keyAndUGUITextList;
  std::vector<engine::Ref<LocalizationImage>> _lcalizationImageList;

  // The copy in use, loaded from the asset on first use (an empty table, logged, when the
  // asset is missing or unreadable).
  static Localization& Instance();
  // Replaces the copy in use (a table read elsewhere, tests); null forgets it, so that the
  // next use loads the asset again.
  static void Use(std::unique_ptr<Localization> table);

  // Reads the asset's text. A text without a header line gives none and an error; faulty
  // rows are logged and skipped or kept as far as they read.
  static std::optional<Localization> Parse(std::string_view text, std::string* error = nullptr);

  static bool Initialize(const std::string& language);
  static void SetLocalizationText(const std::string& key, engine::Text* text);
  static void SetLocalizationText(const std::string& key, engine::Text* text, const std::string& language);
  static void SetLocalizationImage(LocalizationImage* image);
  static std::string GetText(const std::string& key);
  static int GetLanguageIndex(const std::string& mainLanguage);
  static const KeyValue* GetKeyValue(const std::string& key, const std::vector<KeyValue>* data);

  static const std::string& CurrentLanguage();
  static const std::vector<std::string>& Languages();
  static const std::vector<std::string>& Keys();
  static const std::vector<KeyValue>& Data();

  // The text of `key` in `column` of `data`; empty for a missing key or a short row.
  static std::string TextOf(const std::vector<KeyValue>* data, const std::string& key, int column);

 private:
  static std::unique_ptr<Localization> _instance;
};

// A text widget filled from the table by a text key.
class LocalizationUGUI final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(LocalizationUGUI)
  engine::Ref<engine::Text> text;  // unset: the widget on this object
  std::string key;
  void OnEnable() override;
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(text); }
};

// A text widget filled from the table by a number key (12 looks up "12").
class LocalizationUGUICustom final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(LocalizationUGUICustom)
  engine::Ref<engine::Text> text;  // unset: the widget on this object
  int key = 0;
  void OnEnable() override;
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(text); }
};

// An image showing one sprite per language column.
class LocalizationImage final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(LocalizationImage)
  engine::Ref<engine::Image> image;  // unset: the image on this object
  int index = 0;
  std::vector<engine::SpritePtr> imageList;  // in the table's column order

  void OnEnable() override;
  // Shows the sprite of the current column; keeps the sprite when the current language is
  // not a column.
  void ChangeImage();
  void ChangeImage(int index);
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(image); }
};
