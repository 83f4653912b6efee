#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Components go before the transform they may reach in their destructors.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) it->reset();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  App& app = App::Current();
  std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
  GameObject* raw = go.get();
  raw->scene_ = app.current_scene_index();
  auto t = std::make_unique<Transform>();
  t->game_object_ = raw;
  raw->transform_ = t.get();
  raw->components_.push_back(std::move(t));
  app.RegisterObject(std::move(go));
  if (parent != nullptr) raw->transform_->SetParent(parent, false);
  return raw;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->game_object_ = this;
  components_.push_back(std::move(c));
  ++components_version_;
  if (auto* b = raw->AsBehaviour()) App::Current().OnComponentAdded(b);
}

bool GameObject::IsDetached(const Component* c) const {
  return !detached_.empty() && std::find(detached_.begin(), detached_.end(), c) != detached_.end();
}

void GameObject::SetActive(bool value) {
  if (active_self_ == value) return;
  active_self_ = value;
  Transform* p = transform_->parent();
  RefreshActive(p == nullptr || p->gameObject().activeInHierarchy());
}

void GameObject::RefreshActive(bool parent_active) {
  bool now = active_self_ && parent_active;
  if (now == active_in_hierarchy_) {
    // Children can still differ only if their own flags changed, which they handle.
    return;
  }
  // Mark the whole subtree first so hooks see a consistent hierarchy.
  MarkActive(parent_active);
  App::Current().OnActiveChanged(*this);
}

void GameObject::MarkActive(bool parent_active) {
  active_in_hierarchy_ = active_self_ && parent_active;
  for (Transform* child : transform_->children()) child->gameObject().MarkActive(active_in_hierarchy_);
}

int GameObject::scene() const {
  const Transform* t = transform_;
  while (t->parent() != nullptr) t = t->parent();
  return t->gameObject().scene_;
}

namespace {

GameObject* FindPath(Transform& root, std::string_view rest) {
  if (rest.empty()) return &root.gameObject();
  Transform* t = root.Find(rest);
  return t != nullptr && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  std::string_view first = name;
  std::string_view rest;
  if (auto slash = name.find('/'); slash != std::string_view::npos) {
    first = name.substr(0, slash);
    rest = name.substr(slash + 1);
  }
  App::Current().ForEachObject([&](GameObject& go) {
    if (found != nullptr || go.destroying_ || !go.activeInHierarchy() || go.name() != first) return;
    if (rest.empty()) {
      found = &go;
    } else if (go.transform().parent() == nullptr) {
      found = FindPath(go.transform(), rest);
    }
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  App::Current().ForEachObject([&](GameObject& go) {
    if (found == nullptr && !go.destroying_ && go.activeInHierarchy() && go.tag_ == tag) found = &go;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  App::Current().ForEachObject([&](GameObject& go) {
    if (!go.destroying_ && go.activeInHierarchy() && go.tag_ == tag) out.push_back(&go);
  });
  return out;
}

void Destroy(Object* object, float delay) {
  if (object == nullptr) return;
  App::Current().ScheduleDestroy(object, delay);
}

void DestroyImmediate(Object* object) {
  if (object == nullptr) return;
  App::Current().DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object == nullptr) return;
  Transform* t = &object->transform();
  if (t->parent() != nullptr) {
    LogWarning("DontDestroyOnLoad only works for root objects; keeping the root of " + object->name());
    t = &t->root();
  }
  t->gameObject().scene_ = -1;
}

namespace {

GameObject* CopyTree(const GameObject& src, Transform* parent, CloneMap& map,
                     std::vector<Component*>& copies) {
  GameObject* go = GameObject::Create(src.name(), nullptr);
  go->tag(src.tag());
  go->layer(src.layer());
  if (!src.activeSelf()) go->SetActive(false);
  map.Add(&src, go);
  Transform& t = go->transform();
  map.Add(&src.transform(), &t);
  if (parent != nullptr) t.SetParent(parent, false);
  t.localPosition(src.transform().localPosition());
  t.localRotation(src.transform().localRotation());
  t.localScale(src.transform().localScale());
  for (const auto& c : src.components()) {
    if (dynamic_cast<const Transform*>(c.get()) != nullptr) continue;
    std::unique_ptr<Component> copy = c->CloneComponent();
    if (!copy) {
      LogError(std::string("Instantiate: component ") + c->TypeName() + " of " + src.name() +
               " cannot be copied; the copy goes without it");
      continue;
    }
    map.Add(c.get(), copy.get());
    copies.push_back(copy.get());
    // AddComponent's path, with the already-made copy.
    go->AddComponentCopy(std::move(copy));
  }
  for (Transform* child : src.transform().children()) {
    CopyTree(child->gameObject(), &t, map, copies);
  }
  return go;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool world_position_stays) {
  if (original == nullptr) {
    LogError("Instantiate: the original is null");
    return nullptr;
  }
  App::AwakeBatch batch;
  CloneMap map;
  std::vector<Component*> copies;
  GameObject* go = CopyTree(*original, parent, map, copies);
  go->name(original->name() + "(Clone)");
  if (parent == nullptr || world_position_stays) {
    go->transform().position(original->transform().position());
    go->transform().rotation(original->transform().rotation());
  }
  for (Component* c : copies) c->RemapReferences(map);
  return go;
}

namespace detail {
void ForEachGameObject(const std::function<void(GameObject&)>& fn) { App::Current().ForEachObject(fn); }
}  // namespace detail

}  // namespace engine
