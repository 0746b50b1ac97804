// Any bytes read as a settings file give settings within their ranges, and writing those out and
// reading them back gives the same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/ui/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const editor::settings s = editor::parseSettings(bytes);
  if (s.text > 15 || s.back > 15 || s.tabStops < 1 || s.tabStops > 99) std::abort();
  if (s.keys != editor::KeysModern && s.keys != editor::KeysWordStar) std::abort();
  if (!(editor::parseSettings(editor::encode(s)) == s)) std::abort();
  return 0;
}
