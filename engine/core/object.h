#pragma once
// Base of every engine object (game objects and components) and the `Ref<T>` handle.
//
// Objects are entered in one table of slots. A `Ref<T>` keeps a slot and the slot's
// generation; once the object is destroyed the generation moves on and every Ref to it
// reads as null, across scene changes too. Nothing reachable through a Ref can dangle.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class NullReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  Object();
  explicit Object(std::string name);
  // A copy is a new object with a slot of its own.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  // Unique for the run; never reused.
  std::uint64_t GetInstanceID() const { return instance_id_; }
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  // The object table's entry for (slot, generation), or nullptr once it is gone.
  static Object* Lookup(std::uint32_t slot, std::uint32_t generation);
  // Number of live objects (for tests and diagnostics).
  static std::size_t LiveCount();

 protected:
  std::string name_;

 private:
  void Enter();
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t instance_id_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) {             // NOLINT: a Ref is made from a pointer implicitly, like a field assignment
    if (p != nullptr) {
      const Object* o = p;
      slot_ = o->slot();
      generation_ = o->generation();
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

  T* get() const {
    if (generation_ == 0) return nullptr;
    Object* o = Object::Lookup(slot_, generation_);
    return o == nullptr ? nullptr : static_cast<T*>(o);
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { slot_ = 0; generation_ = 0; }
  // True when the Ref was set to an object at some point (even one now destroyed).
  bool was_set() const { return generation_ != 0; }

 private:
  T* Checked() const {
    T* p = get();
    if (p == nullptr) throw NullReferenceError("null reference: the object is missing or destroyed");
    return p;
  }
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
