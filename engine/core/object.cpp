#include "engine/core/object.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Entry {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// The object table. Slots are reused with a new generation, so an old handle never
// reaches a newer object.
struct Table {
  std::vector<Entry> entries{Entry{}};  // slot 0 is never used
  std::vector<std::uint32_t> free;
  std::uint64_t next_id = 1;
  std::size_t live = 0;
};

Table& TheTable() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() { Enter(); }
Object::Object(std::string name) : name_(std::move(name)) { Enter(); }
Object::Object(const Object& other) : name_(other.name_) { Enter(); }

void Object::Enter() {
  Table& t = TheTable();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.entries.size());
    t.entries.push_back(Entry{});
  }
  Entry& e = t.entries[slot_];
  e.object = this;
  generation_ = e.generation;
  instance_id_ = t.next_id++;
  ++t.live;
}

Object::~Object() {
  Table& t = TheTable();
  Entry& e = t.entries[slot_];
  e.object = nullptr;
  // Generation 0 is the "never set" marker of Ref; skip it on wrap-around.
  if (++e.generation == 0) e.generation = 1;
  t.free.push_back(slot_);
  --t.live;
}

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
  Table& t = TheTable();
  if (slot == 0 || slot >= t.entries.size()) return nullptr;
  const Entry& e = t.entries[slot];
  return e.generation == generation ? e.object : nullptr;
}

std::size_t Object::LiveCount() { return TheTable().live; }

}  // namespace engine
