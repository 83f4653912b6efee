#pragma once
// A one-line (or wrapped) text entry. A click selects it and turns on text input; typed
// text is added up to characterLimit characters (0: no limit), Backspace removes the last
// character, Return ends the edit, and so does pressing anywhere else. onEndEdit then gets
// the text. With ContentType::Password the text shows as one "*" per character.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {


class InputField final : public Selectable, public IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(InputField)
  enum class ContentType { Standard, Password };

  InputField() = default;
  InputField(const InputField& o);

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit) without ending an edit.
  void text(std::string t);
  int characterLimit() const { return character_limit_; }
  void characterLimit(int n) { character_limit_ = n < 0 ? 0 : n; text(text_); }
  ContentType contentType() const { return content_type_; }
  void contentType(ContentType c) { content_type_ = c; Refresh(); }
  Text* textComponent() const { return text_component_.get(); }
  void textComponent(Text* t) { text_component_ = t; Refresh(); }
  Graphic* placeholder() const { return placeholder_.get(); }
  void placeholder(Graphic* g) { placeholder_ = g; Refresh(); }
  bool isFocused() const { return focused_; }

  std::vector<std::function<void(const std::string&)>> onEndEdit;

  void ActivateInputField();
  void DeactivateInputField();

  void Start() override { Refresh(); }
  void Update() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  // What the text widget shows for `text` (masked for passwords).
  std::string DisplayText() const;

 private:
  void Append(const std::string& typed);
  void Backspace();
  void EndEdit();
  void Refresh();
  std::string text_;
  int character_limit_ = 0;
  ContentType content_type_ = ContentType::Standard;
  Ref<Text> text_component_;
  Ref<Graphic> placeholder_;
  bool focused_ = false;
};

}  // namespace engine
