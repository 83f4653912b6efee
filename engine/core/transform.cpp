#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace engine {

Transform::~Transform() = default;

namespace {
// Main thread only, like every transform.
std::uint64_t next_world_stamp = 1;
}  // namespace

void Transform::RecomputeWorld() const {
  if (parent_ != nullptr) parent_->RefreshWorld();
  // The same walks, in the same order, as without the cache: cached values are bit for bit
  // what they replace.
  Matrix4x4 m = Matrix4x4::TRS(local_position_, local_rotation_, local_scale_);
  Quaternion q = local_rotation_;
  Vector3 s = local_scale_;
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
    m = Matrix4x4::TRS(t->local_position_, t->local_rotation_, t->local_scale_) * m;
    q = t->local_rotation_ * q;
    s = Vector3::Scale(t->local_scale_, s);
  }
  world_matrix_ = m;
  world_rotation_ = q;
  world_scale_ = s;
  world_position_ =
      parent_ == nullptr ? local_position_ : parent_->world_matrix_.MultiplyPoint(local_position_);
  world_stale_ = false;
  world_stamp_ = next_world_stamp++;
}

void Transform::position(Vector3 p) {
  local_position_ = parent_ == nullptr ? p : parent_->InverseTransformPoint(p);
  OnChanged();
}

void Transform::rotation(Quaternion q) {
  local_rotation_ =
      parent_ == nullptr ? q.normalized() : (Quaternion::Inverse(parent_->rotation()) * q).normalized();
  OnChanged();
}

void Transform::Translate(Vector3 delta, bool self_space) {
  position(position() + (self_space ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 euler, bool self_space) {
  Quaternion q = Quaternion::Euler(euler);
  if (self_space) {
    localRotation(local_rotation_ * q);
  } else {
    rotation(q * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, bool self_space) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  if (self_space) {
    localRotation(local_rotation_ * q);
  } else {
    rotation(q * rotation());
  }
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  if (parent == parent_) return;
  if (parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
    LogError("SetParent: " + gameObject().name() + " cannot become a child of its own subtree");
    return;
  }
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  } else {
    // A root that gets a parent joins its new root's scene; remember ours for the way back.
  }
  parent_ = parent;
  MarkWorldStale();
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (world_position_stays) {
    position(wp);
    rotation(wr);
    Vector3 ps = parent_ == nullptr ? Vector3::one() : parent_->lossyScale();
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  OnChanged();
  GameObject& go = gameObject();
  if (parent_ == nullptr) {
    // A new root stays in the scene it was part of.
    go.scene_ = App::Current().current_scene_index();
  }
  go.RefreshActive(parent_ == nullptr || parent_->gameObject().activeInHierarchy());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    LogError("GetChild: index " + std::to_string(index) + " out of range for " + gameObject().name());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::DetachChildren() {
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
