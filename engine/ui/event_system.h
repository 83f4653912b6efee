#pragma once
// Pointer events for UI: the primary pointer's press, release, click and drag go to the
// TOPMOST raycast target under it (highest canvas order, then last drawn), and from there
// to the nearest object up the tree that handles the event. Game components receive them by
// implementing the handler interfaces:
//
//   class Pad final : public engine::Behaviour, public engine::IPointerDownHandler {
//     void OnPointerDown(engine::PointerEventData& e) override { ... }
//   };

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;

struct PointerEventData {
  Vector2 position;        // screen pixels, origin bottom-left
  Vector2 delta;           // since the last event
  Vector2 pressPosition;
  int button = 0;
  Ref<GameObject> pointerEnter;   // the topmost target under the pointer
  Ref<GameObject> pointerPress;   // the object that took the press
  Ref<GameObject> pointerDrag;    // the object that takes drags
  bool dragging = false;
  bool eligibleForClick = false;
};

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

struct RaycastHit2D {
  Ref<GameObject> object;
  Ref<Graphic> graphic;
};

class UiSystem final : public System {
 public:
  UiSystem() = default;
  static UiSystem* Current();
  const char* Name() const override { return "ui"; }
  // Dispatches this frame's pointer events (after the input system has read them).
  void OnFrameStart() override;

  void Register(Canvas* c);
  void Unregister(Canvas* c);

  // Every raycast target under a screen point, topmost first. A target inside a group that
  // does not block raycasts, or clipped away by a mask, is not hit.
  std::vector<RaycastHit2D> RaycastAll(Vector2 screen) const;
  // The topmost target, or null.
  GameObject* Raycast(Vector2 screen) const;
  // True while the pointer is over any raycast target (so world input can ignore UI taps).
  bool IsPointerOverGameObject() const;

  // Movement before a press turns into a drag, in screen pixels.
  float dragThreshold = 10.0f;

  // The selected widget (an input field being edited).
  Selectable* selected() const;
  void SetSelected(Selectable* s);

  // Runs the pointer logic for one event (also usable by tests without an input system).
  void PointerDown(Vector2 screen);
  void PointerMove(Vector2 screen);
  void PointerUp(Vector2 screen);

  // The nearest object from `go` up whose enabled components implement T.
  template <class T>
  static GameObject* FindHandler(GameObject* go) {
    for (GameObject* o = go; o != nullptr;
         o = o->transform().parent() != nullptr ? &o->transform().parent()->gameObject() : nullptr) {
      if (HasHandler<T>(*o)) return o;
    }
    return nullptr;
  }
  template <class T>
  static bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components()) {
      if (dynamic_cast<T*>(c.get()) != nullptr && Usable(*c)) return true;
    }
    return false;
  }
  // Calls fn on every enabled handler T on go.
  template <class T, class Fn>
  static void Execute(GameObject* go, Fn&& fn) {
    if (go == nullptr) return;
    std::vector<T*> hs;
    for (const auto& c : go->components()) {
      if (auto* h = dynamic_cast<T*>(c.get()); h != nullptr && Usable(*c)) hs.push_back(h);
    }
    for (T* h : hs) Guarded([&] { fn(*h); });
  }

 private:
  static bool Usable(const Component& c);
  static void Guarded(const std::function<void()>& fn);
  std::vector<Canvas*> canvases_;
  PointerEventData data_;
  bool pressed_ = false;
  Ref<Selectable> selected_;
};

}  // namespace engine
