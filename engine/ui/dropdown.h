#pragma once
// A drop-down choice. A click opens a list of the options under the root canvas (on top of
// everything, with a blocker behind it that closes the list); choosing an option sets value,
// shows its text in captionText and raises onValueChanged.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {


class Dropdown final : public Selectable, public IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(Dropdown)
  struct OptionData {
    std::string text;
    SpritePtr image;
  };

  Dropdown() = default;
  Dropdown(const Dropdown& o);

  std::vector<OptionData> options;
  std::vector<std::function<void(int)>> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes.
  void value(int v);
  void SetValueWithoutNotify(int v);
  Text* captionText() const { return caption_.get(); }
  void captionText(Text* t) { caption_ = t; RefreshShownValue(); }
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  // The list's look.
  float itemHeight = 64;
  int itemFontSize = 28;
  Color listColor{1, 1, 1, 1};
  Color itemTextColor{0.2f, 0.2f, 0.25f, 1};
  Color selectedItemColor{0.85f, 0.92f, 1, 1};
  SpritePtr listSprite;

  bool IsExpanded() const { return list_.get() != nullptr; }
  void Show();
  void Hide();

  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override;
  void OnDestroy() override { Hide(); }

 private:
  int Clamp(int v) const;
  int value_ = 0;
  Ref<Text> caption_;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
};

}  // namespace engine
