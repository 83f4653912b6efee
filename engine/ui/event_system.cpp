#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

UiSystem* UiSystem::Current() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<UiSystem>();
}

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Unregister(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

bool UiSystem::Usable(const Component& c) {
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
  return c.gameObject().activeInHierarchy();
}

void UiSystem::Guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogError(std::string("UI event handler failed: ") + e.what());
  } catch (...) {
    LogError("UI event handler failed");
  }
}

std::vector<RaycastHit2D> UiSystem::RaycastAll(Vector2 screen) const {
  std::vector<Canvas*> order = canvases_;
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  Vector2 p{screen.x, Screen::letterbox().FlipY(screen.y)};
  std::vector<RaycastHit2D> hits;  // bottom first, reversed at the end
  for (Canvas* c : order) {
    c->Walk([&](const UiNode& node) {
      if (!node.blocksRaycasts) return true;  // children of a letting-through group neither
      if (node.clipped) {
        const IRectPx& k = node.clip;
        if (p.x < k.x || p.y < k.y || p.x >= k.x + k.w || p.y >= k.y + k.h) return true;
      }
      for (Graphic* g : node.parts->graphics) {
        if (!g->isActiveAndEnabled() || !g->raycastTarget()) continue;
        Vector2 local;
        if (node.frame.ToLocal(p, local) && node.rect.Contains(local)) {
          hits.push_back({node.object, g});
          break;
        }
      }
      return true;
    });
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* UiSystem::Raycast(Vector2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front().object.get();
}

bool UiSystem::IsPointerOverGameObject() const {
  return Raycast(static_cast<Vector2>(Input::mousePosition())) != nullptr;
}

Selectable* UiSystem::selected() const { return selected_.get(); }

void UiSystem::SetSelected(Selectable* s) {
  Selectable* old = selected_.get();
  if (old == s) return;
  selected_ = s;
  if (old != nullptr) Guarded([&] { old->OnDeselect(); });
  if (s != nullptr) Guarded([&] { s->OnSelect(); });
}

void UiSystem::PointerDown(Vector2 screen) {
  data_ = PointerEventData{};
  data_.position = screen;
  data_.pressPosition = screen;
  data_.eligibleForClick = true;
  GameObject* target = Raycast(screen);
  data_.pointerEnter = target;
  GameObject* press = FindHandler<IPointerDownHandler>(target);
  if (press == nullptr) press = FindHandler<IPointerClickHandler>(target);
  data_.pointerPress = press;
  data_.pointerDrag = FindHandler<IDragHandler>(target);
  pressed_ = true;
  // Pressing elsewhere ends the edit of a selected field.
  Selectable* sel = nullptr;
  for (GameObject* o = target; o != nullptr && sel == nullptr;
       o = o->transform().parent() != nullptr ? &o->transform().parent()->gameObject() : nullptr) {
    sel = o->GetComponent<Selectable>();
  }
  if (selected_.get() != nullptr && selected_.get() != sel) SetSelected(nullptr);
  Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void UiSystem::PointerMove(Vector2 screen) {
  if (!pressed_) return;
  data_.delta = screen - data_.position;
  data_.position = screen;
  GameObject* drag = data_.pointerDrag.get();
  if (drag == nullptr) return;
  if (!data_.dragging && (screen - data_.pressPosition).magnitude() >= dragThreshold) {
    data_.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    // A drag takes over from the press: the pressed widget is released without a click.
    GameObject* press = data_.pointerPress.get();
    if (press != nullptr && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
      data_.pointerPress = nullptr;
    }
    data_.eligibleForClick = false;
  }
  if (data_.dragging) {
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data_); });
  }
}

void UiSystem::PointerUp(Vector2 screen) {
  if (!pressed_) return;
  data_.delta = screen - data_.position;
  data_.position = screen;
  pressed_ = false;
  GameObject* press = data_.pointerPress.get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  GameObject* over = Raycast(screen);
  data_.pointerEnter = over;
  GameObject* click = FindHandler<IPointerClickHandler>(over);
  if (press != nullptr && click == press && data_.eligibleForClick) {
    Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  }
  if (data_.dragging) {
    Execute<IEndDragHandler>(data_.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  }
  data_.pointerPress = nullptr;
  data_.pointerDrag = nullptr;
  data_.dragging = false;
}

void UiSystem::OnFrameStart() {
  InputSystem* input = InputSystem::Current();
  if (input == nullptr) return;
  input->Pump();
  for (const InputEvent& e : input->frameEvents()) {
    using T = InputEvent::Type;
    if (e.type == T::MouseDown && e.button == 0) {
      PointerDown(e.position);
    } else if (e.type == T::MouseMove) {
      PointerMove(e.position);
    } else if (e.type == T::MouseUp && e.button == 0) {
      PointerUp(e.position);
    }
  }
}

}  // namespace engine
