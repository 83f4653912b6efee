#include "foundation/point.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Ovrix {

Point Point::temporary;

Point Point::One() {
  temporary = Point(1, 1);
  return temporary;
}

Point Point::Zero() {
  temporary = Point(0, 0);
  return temporary;
}

namespace {
int Truncate(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}
}  // namespace

void Point::Set(float x_, float y_) {
  x = Truncate(x_);
  y = Truncate(y_);
}

std::string Point::ToString() const {
  std::string out = "(";
  out.append(std::to_string(x));
  out.append(", ");
  out.append(std::to_string(y));
  out.push_back(')');
  return out;
}

bool Point::Equals(const std::any& value) const {
  const Point* p = std::any_cast<Point>(&value);
  return p != nullptr && *this == *p;
}

int Point::GetHashCode() const {
  // Unsigned arithmetic wraps by definition; signed overflow would be undefined.
  const auto ux = static_cast<std::uint32_t>(x);
  const auto uy = static_cast<std::uint32_t>(y);
  return static_cast<int>((ux + uy) ^ (ux - uy));
}

}  // namespace Ovrix
