#pragma once
// The posted form of one request: URL-encoded fields in posting order, repeats kept
// (the client posts an array value as one field per element).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// Input the server refuses with 400; the message goes to the reply's error member,
// so it never carries a field's value.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Field {
  std::string name;
  std::string value;
};

// Throws BadRequest on a broken percent escape or text that is not UTF-8.
std::vector<Field> ParseUrlEncoded(std::string_view body);

bool IsValidUtf8(std::string_view text);
// Decimal 32-bit integer with an optional leading minus; nothing else.
std::optional<int> ParseInt32(std::string_view text);

class Form final {
 public:
  Form() = default;
  explicit Form(std::vector<Field> fields) : fields_(std::move(fields)) {}

  const std::vector<Field>& Fields() const { return fields_; }
  bool Has(std::string_view name) const;
  // Required, posted exactly once; otherwise BadRequest.
  const std::string& Text(std::string_view name) const;
  int Int(std::string_view name) const;
  // Every value posted under the name, in order (possibly none).
  std::vector<std::string> All(std::string_view name) const;

 private:
  std::vector<Field> fields_;
};

}  // namespace devserver
