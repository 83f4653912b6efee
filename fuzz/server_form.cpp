// The local server's form reader and the field readers the operations use.
#include <string>

#include "devserver/form.h"
#include "devserver/masking.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::Text(data, size);
  devserver::IsValidUtf8(text);
  devserver::ParseInt32(text);
  try {
    devserver::Form form(devserver::ParseUrlEncoded(text));
    for (const devserver::Field& f : form.Fields()) {
      if (!devserver::IsValidUtf8(f.name) || !devserver::IsValidUtf8(f.value)) __builtin_trap();
      try {
        form.Int(f.name);
      } catch (const std::exception&) {
        // A field that is not a number is refused with an exception the dispatcher answers.
      }
    }
    devserver::DescribeFields(form.Fields());
  } catch (const std::exception&) {
    // Refused forms are answered with 400 by the dispatcher.
  }
  return 0;
}
