#include "engine/ui/input_field.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/text_cache.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Cuts UTF-8 text to at most `limit` code points (0: no limit) without splitting one.
std::string CutToLimit(const std::string& s, int limit) {
  if (limit <= 0) return s;
  std::size_t count = 0, i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (count == static_cast<std::size_t>(limit)) return s.substr(0, i);
    i += std::min(n, s.size() - i);
    ++count;
  }
  return s;
}

// Typed text without control characters (line feeds and tabs do not belong in a field).
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  }
  return out;
}

}  // namespace

InputField::InputField(const InputField& o)
    : Selectable(o),
     
      IPointerClickHandler(),
      onEndEdit(o.onEndEdit),
      text_(o.text_),
      character_limit_(o.character_limit_),
      content_type_(o.content_type_),
      text_component_(o.text_component_),
      placeholder_(o.placeholder_) {}

void InputField::text(std::string t) {
  text_ = CutToLimit(Printable(t), character_limit_);
  Refresh();
}

std::string InputField::DisplayText() const {
  if (content_type_ != ContentType::Password) return text_;
  return std::string(Utf8Length(text_), '*');
}

void InputField::Refresh() {
  if (Text* t = text_component_.get()) {
    t->text(DisplayText());
    t->showCaret(focused_);
  }
  if (Graphic* p = placeholder_.get()) p->enabled(text_.empty() && !focused_);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  ActivateInputField();
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (UiSystem* ui = UiSystem::Current()) {
    ui->SetSelected(this);  // calls OnSelect
  } else {
    OnSelect();
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  UiSystem* ui = UiSystem::Current();
  if (ui != nullptr && ui->selected() == this) {
    ui->SetSelected(nullptr);  // calls OnDeselect
  } else {
    OnDeselect();
  }
}

void InputField::OnSelect() {
  if (focused_) return;
  focused_ = true;
  if (InputSystem* in = InputSystem::Current()) in->source().SetTextInput(true);
  Refresh();
}

void InputField::OnDeselect() { EndEdit(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) DeactivateInputField();
}

void InputField::EndEdit() {
  if (!focused_) return;
  focused_ = false;
  if (InputSystem* in = InputSystem::Current()) in->source().SetTextInput(false);
  Refresh();
  auto handlers = onEndEdit;
  std::string value = text_;
  for (auto& h : handlers) {
    if (!h) continue;
    try {
      h(value);
    } catch (const std::exception& e) {
      LogError(std::string("InputField end-edit handler failed: ") + e.what());
    } catch (...) {
      LogError("InputField end-edit handler failed with an unknown exception");
    }
  }
}

void InputField::Append(const std::string& typed) {
  std::string next = CutToLimit(text_ + Printable(typed), character_limit_);
  if (next != text_) {
    text_ = std::move(next);
    Refresh();
  }
}

void InputField::Backspace() {
  if (text_.empty()) return;
  std::size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  text_.erase(i);
  Refresh();
}

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  InputSystem* in = InputSystem::Current();
  if (in == nullptr) return;
  // Keys and text in the order they were typed.
  for (const InputEvent& e : in->frameEvents()) {
    if (!focused_) break;
    if (e.type == InputEvent::Type::Text) {
      Append(e.text);
    } else if (e.type == InputEvent::Type::KeyDown) {
      if (e.key == KeyCode::Backspace) {
        Backspace();
      } else if (e.key == KeyCode::Return || e.key == KeyCode::KeypadEnter) {
        DeactivateInputField();
      }
    }
  }
}

}  // namespace engine
