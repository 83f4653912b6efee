#include "engine/ui/dropdown.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

Dropdown::Dropdown(const Dropdown& o)
    : Selectable(o),
     
      IPointerClickHandler(),
      options(o.options),
      onValueChanged(o.onValueChanged),
      itemHeight(o.itemHeight),
      itemFontSize(o.itemFontSize),
      listColor(o.listColor),
      itemTextColor(o.itemTextColor),
      selectedItemColor(o.selectedItemColor),
      listSprite(o.listSprite),
      value_(o.value_),
      caption_(o.caption_) {}

int Dropdown::Clamp(int v) const {
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = Clamp(v);
  RefreshShownValue();
}

void Dropdown::value(int v) {
  int nv = Clamp(v);
  if (nv == value_) {
    RefreshShownValue();
    return;
  }
  value_ = nv;
  RefreshShownValue();
  auto handlers = onValueChanged;
  for (auto& h : handlers) {
    if (!h) continue;
    try {
      h(value_);
    } catch (const std::exception& e) {
      LogError(std::string("Dropdown value handler failed: ") + e.what());
    } catch (...) {
      LogError("Dropdown value handler failed with an unknown exception");
    }
  }
}

void Dropdown::RefreshShownValue() {
  Text* t = caption_.get();
  if (t == nullptr) return;
  t->text(options.empty() ? std::string() : options[static_cast<std::size_t>(Clamp(value_))].text);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& s : texts) options.push_back({s, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::Show() {
  if (IsExpanded() || options.empty()) return;
  Canvas* canvas = nullptr;
  for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c;  // the outermost
  }
  if (canvas == nullptr) {
    LogError("Dropdown: not under a canvas");
    return;
  }
  Transform& root = canvas->transform();
  // Where the drop-down sits in canvas units: walk the local positions up to the canvas.
  Vector2 pos;
  for (Transform* t = &transform(); t != nullptr && t != &root; t = t->parent()) {
    Vector3 lp = t->localPosition();
    pos = pos + Vector2{lp.x, lp.y};
  }
  Rect own = RectTransform::RectOf(gameObject(), GetComponent<RectTransform>() != nullptr
                                                     ? GetComponent<RectTransform>()->parentRect()
                                                     : Canvas::DefaultReferenceRect());
  Ref<Dropdown> self(this);

  GameObject* blocker = GameObject::Create("Blocker", &root);
  RectTransform::Of(*blocker)->Stretch();
  auto* bimg = blocker->AddComponent<Image>();
  bimg->color(Color::clear());
  auto* bbtn = blocker->AddComponent<Button>();
  bbtn->transition(SelectableTransition::None);
  bbtn->onClick.push_back([self] {
    if (Dropdown* d = self.get()) d->Hide();
  });
  blocker_ = blocker;

  GameObject* list = GameObject::Create("Dropdown List", &root);
  float h = itemHeight * static_cast<float>(options.size());
  auto* lrt = RectTransform::Of(*list);
  lrt->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}, {own.width, h},
           {pos.x + own.x + own.width / 2, pos.y + own.y});
  auto* limg = list->AddComponent<Image>();
  limg->color(listColor);
  if (listSprite) {
    limg->sprite(listSprite);
    limg->type(Image::Type::Sliced);
  }
  for (std::size_t i = 0; i < options.size(); ++i) {
    GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text,
                                          &list->transform());
    auto* irt = RectTransform::Of(*item);
    irt->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, itemHeight}, {0, -itemHeight * static_cast<float>(i)});
    auto* iimg = item->AddComponent<Image>();
    iimg->color(static_cast<int>(i) == value_ ? selectedItemColor : Color::clear());
    auto* btn = item->AddComponent<Button>();
    int index = static_cast<int>(i);
    btn->onClick.push_back([self, index] {
      if (Dropdown* d = self.get()) {
        d->Hide();
        d->value(index);
      }
    });
    GameObject* label = GameObject::Create("Item Label", &item->transform());
    RectTransform::Of(*label)->Stretch(20, 0, 20, 0);
    auto* txt = label->AddComponent<Text>();
    txt->text(options[i].text);
    txt->fontSize(itemFontSize);
    txt->color(itemTextColor);
    txt->alignment(TextAnchor::MiddleLeft);
    txt->raycastTarget(false);
  }
  list_ = list;
}

void Dropdown::Hide() {
  if (GameObject* l = list_.get()) Destroy(l);
  if (GameObject* b = blocker_.get()) Destroy(b);
  list_.reset();
  blocker_.reset();
}

}  // namespace engine
