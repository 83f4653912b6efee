#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

Canvas::Canvas(const Canvas& o)
    : Behaviour(o), OverlayDrawable(), sorting_order_(o.sorting_order_), reference_(o.reference_) {}

Canvas::~Canvas() {
  if (registered_) {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
    if (UiSystem* ui = UiSystem::Current()) ui->Unregister(this);
  }
}

void Canvas::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Register(this);
  if (UiSystem* ui = UiSystem::Current()) ui->Register(this);
  registered_ = true;
}

void Canvas::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  if (UiSystem* ui = UiSystem::Current()) ui->Unregister(this);
  registered_ = false;
}

float Canvas::scaleFactor() const {
  return Letterbox::Fit(Screen::letterbox().output, reference_.x, reference_.y).scale;
}

void Canvas::Walk(const std::function<bool(const UiNode&)>& enter,
                  const std::function<void(const UiNode&)>& leave) const {
  auto on_enter = [&](const UiNode& node) { return enter(node); };
  auto on_leave = [&](const UiNode& node) {
    if (leave) leave(node);
  };
  RenderSystem* rs = RenderSystem::Current();
  WalkWith(on_enter, on_leave, rs == nullptr || rs->reuseDrawWork);
}

template <class EnterFn, class LeaveFn>
void Canvas::WalkWith(EnterFn& enter, LeaveFn& leave, bool reuse) const {
  if (!isActiveAndEnabled()) return;
  // A canvas inside an active one is walked (drawn and hit) by that one, where it places it;
  // walking it here as well would show and hit its widgets twice.
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
    if (t->gameObject().FindComponent<Canvas>([](const Canvas& c) { return c.isActiveAndEnabled(); })) return;
  }
  ++walks_;
  if (walks_ % 600 == 0) {
    sequence_.clear();
    for (auto it = parts_.begin(); it != parts_.end();) {
      it = walks_ - it->second.seen > 600 ? parts_.erase(it) : std::next(it);
    }
  }
  Letterbox lb = Letterbox::Fit(Screen::letterbox().output, reference_.x, reference_.y);
  UiNode root;
  root.frame.origin = {lb.offset_x + lb.width / 2, lb.FlipY(lb.offset_y + lb.height / 2)};
  root.frame.sx = root.frame.sy = lb.scale;
  root.rect = referenceRect();
  // A walk started from inside another (a handler asking where something is) keeps the
  // outer one's place in the sequence.
  const std::size_t outer_cursor = cursor_;
  cursor_ = 0;
  if (depth_ == 0) pending_.clear();  // after a walk a fault cut short
  struct Depth {
    int& d;
    std::size_t& cursor;
    std::size_t outer;
    ~Depth() {
      --d;
      cursor = outer;
    }
  } depth{++depth_, cursor_, outer_cursor};
  WalkNode(gameObject(), root, true, enter, leave, reuse);
}

std::optional<Vector2> Canvas::ScreenPointOf(const GameObject& go) {
  // The outermost active canvas above it walks it (an inner one is walked by its parent).
  const Canvas* root = nullptr;
  for (const Transform* t = &go.transform(); t != nullptr; t = t->parent()) {
    for (const Canvas* c : t->gameObject().GetComponents<Canvas>()) {
      if (c->isActiveAndEnabled()) root = c;
    }
  }
  if (root == nullptr) return std::nullopt;
  std::optional<Vector2> found;
  root->Walk([&](const UiNode& node) {
    if (found) return false;
    if (node.object == &go) found = node.frame.ToScreen({0, 0});
    return !found.has_value();
  });
  if (!found) return std::nullopt;
  return Vector2{found->x, Screen::letterbox().FlipY(found->y)};
}

UiParts& Canvas::PartsOf(GameObject& go, bool reuse) const {
  const std::uint64_t id = go.GetInstanceID();
  const std::size_t at = cursor_++;
  UiParts* found = nullptr;
  if (reuse && at < sequence_.size() && sequence_[at]->id == id) {
    found = sequence_[at];
  } else {
    found = &parts_[id];
    found->id = id;
    if (!reuse) {
      // A walk from scratch leaves the sequence as the last reusing walk left it.
    } else if (at < sequence_.size()) {
      sequence_[at] = found;
    } else if (at == sequence_.size()) {
      sequence_.push_back(found);
    }
  }
  UiParts& p = *found;
  p.seen = walks_;
  if (p.version != go.componentsVersion() + 1) {
    p.version = go.componentsVersion() + 1;  // + 1: a new entry never matches
    p.selectable = go.GetComponent<Selectable>();
    p.group = go.GetComponent<CanvasGroup>();
    p.mask = go.GetComponent<Mask>();
    p.grid = go.GetComponent<GridLayoutGroup>();
    p.rect = go.GetComponent<RectTransform>();
    p.outline = go.GetComponent<Outline>();
    p.shadow = go.GetComponent<Shadow>();
    p.graphics = go.GetComponents<Graphic>();
  }
  return p;
}

template <class EnterFn, class LeaveFn>
void Canvas::WalkNode(GameObject& go, const UiNode& parent, bool is_root, EnterFn& enter, LeaveFn& leave,
                      bool reuse) const {
  if (!go.activeInHierarchy()) return;
  UiNode node = parent;
  node.object = &go;
  UiParts& parts = PartsOf(go, reuse);
  node.parts = &parts;
  if (!is_root) {
    const Transform& t = go.transform();
    Vector3 lp = t.localPosition();
    Vector3 ls = t.localScale();
    // Turning the rotation back into an angle costs trigonometry; it changes only with
    // the transform.
    float ccw;
    if (reuse && parts.turn_version == t.version() + 1) {
      ccw = parts.turn;
    } else {
      ccw = t.localEulerAngles().z;
      if (ccw > 180) ccw -= 360;
      if (reuse) {
        parts.turn = ccw;
        parts.turn_version = t.version() + 1;
      }
    }
    Vector2 scale{ls.x, ls.y};
    // A pressed button with the scale look shrinks with its children.
    if (const auto* sel = parts.selectable) {
      float k = sel->visualScale();
      scale = scale * k;
    }
    node.frame = parent.frame.Child({lp.x, lp.y}, ccw, scale);
    node.rect = RectTransform::RectOf(parts.rect, parent.rect);
  }
  if (const auto* group = parts.group) {
    node.alpha *= group->alpha();
    node.interactable = node.interactable && group->interactable();
    node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts();
  }
  if (!enter(node)) return;
  UiNode children_parent = node;
  if (const auto* mask = parts.mask; mask != nullptr && mask->isActiveAndEnabled()) {
    IRectPx box = node.frame.Bounds(node.rect);
    children_parent.clip = node.clipped ? node.clip.Intersect(box) : box;
    children_parent.clipped = true;
  }
  if (auto* grid = parts.grid; grid != nullptr && grid->isActiveAndEnabled()) {
    grid->Layout(node.rect);
  }
  // Copy: a handler may reorder or add children while we walk. The copies stack up in one
  // list kept between frames, read by place since deeper nodes add to it.
  const std::vector<Transform*>& now = go.transform().children();
  const std::size_t base = pending_.size();
  const std::size_t count = now.size();
  pending_.insert(pending_.end(), now.begin(), now.end());
  for (std::size_t i = 0; i < count; ++i) {
    Transform* child = pending_[base + i];
    if (child == nullptr) continue;
    // A nested canvas is laid out inside this one but draws with its parent.
    WalkNode(child->gameObject(), children_parent, false, enter, leave, reuse);
  }
  pending_.resize(base);
  leave(node);
}

void Canvas::DrawOverlay(RenderContext& ctx) {
  // A node's own clip is pushed as it is entered and popped as it is left (leave sees the
  // node enter saw).
  auto enter = [&](const UiNode& node) {
    if (node.clipped) ctx.PushClip(node.clip);
    const auto* mask = node.parts->mask;
    bool hide_own = mask != nullptr && mask->isActiveAndEnabled() && !mask->showMaskGraphic();
    if (node.alpha > 0 && !hide_own) {
      for (Graphic* g : node.parts->graphics) {
        if (!g->isActiveAndEnabled()) continue;
        const RenderContext::AmbientScope ambient(ctx, g->ambient());
        g->DrawUi(ctx, node);
      }
    }
    return true;
  };
  auto leave = [&](const UiNode& node) {
    if (node.clipped) ctx.PopClip();
  };
  WalkWith(enter, leave, ctx.reuse());
}

}  // namespace engine
