#include "foundation/dialog_kit.h"

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/escape_manager.h"

namespace SceneBuilding {

using engine::GameObject;
using engine::Transform;

namespace {

engine::Text* DialogLabel(const std::string& name, Transform* parent, const DialogText& text, engine::Vector2 size,
                          engine::Vector2 pos, int fontSize, TextOutline outline) {
  engine::Text* t = UiText(name, parent, text.text, size, pos, fontSize, engine::Color::white(), outline);
  Localize(t, text.key);
  return t;
}

}  // namespace

engine::Button* Dialog::button(std::string_view name) const {
  for (engine::Button* b : buttons) {
    if (b != nullptr && b->gameObject().name() == name) return b;
  }
  return nullptr;
}

void Dialog::Open() const {
  if (openClose != nullptr) {
    openClose->Open();
  } else if (root != nullptr) {
    root->SetActive(true);
  }
}

void Dialog::Close() const { CloseDialog(root); }

Transform* DialogContent(GameObject& dialog) {
  for (Transform* child : dialog.transform().children()) {
    if (child->gameObject().name() == "Frame") return child;
  }
  return &dialog.transform();
}

void CloseDialog(GameObject* dialog) {
  if (dialog == nullptr) return;
  if (auto* oc = dialog->GetComponent<DialogOpenClose>()) {
    // Closing an inactive dialog would only play its sound.
    if (dialog->activeSelf()) oc->Close();
    return;
  }
  dialog->SetActive(false);
}

Dialog BuildDialog(Transform* canvas, const DialogSpec& spec) {
  Dialog d;
  d.root = UiStretched(spec.name, canvas);
  d.root->SetActive(false);
  Transform* root = &d.root->transform();

  d.backFilter = UiStretched("Back Filter", root);
  engine::Image* filter = Picture(*d.backFilter, "");
  filter->color(spec.art.filter);
  filter->raycastTarget(true);  // nothing behind an open dialog takes a press

  engine::Image* frame = UiImage("Frame", root, spec.art.frame, spec.size, spec.pos, true);
  d.frame = &frame->gameObject();
  d.frame->AddComponent<engine::CanvasGroup>();  // the animations fade the frame's group
  d.content = &d.frame->transform();

  if (!spec.title.text.empty() || !spec.title.key.empty()) {
    const engine::Vector2 ribbonPos = {0, spec.size.y / 2 - 6};
    engine::Image* ribbon = UiImage("Title Ribbon", d.content, spec.art.ribbon, spec.art.ribbonSize, ribbonPos, true);
    d.title = DialogLabel("Title", &ribbon->transform(), spec.title, spec.art.titleSize, spec.art.titleOffset,
                          spec.art.titleFontSize, spec.art.titleOutline);
  }

  if (spec.animated) {
    d.openClose = d.root->AddComponent<DialogOpenClose>();
    d.openClose->fast = spec.fast;
  }

  const engine::Ref<GameObject> self(d.root);
  for (const DialogButtonSpec& b : spec.buttons) {
    engine::Button* button = UiButton(b.name, d.content, b.sprite, b.label.text, b.size, b.pos, b.outline, b.fontSize);
    button->transition(engine::SelectableTransition::Scale);
    if (Transform* label = button->transform().Find("Label")) Localize(label->gameObject().GetComponent<engine::Text>(), b.label.key);
    if (b.onClick) button->onClick.push_back(b.onClick);
    if (b.closes) button->onClick.push_back([self] { CloseDialog(self.get()); });
    d.buttons.push_back(button);
  }

  if (spec.backKey != nullptr) {
    spec.backKey->escapeAction.push_back([self] { CloseDialog(self.get()); });
  }
  return d;
}

}  // namespace SceneBuilding
