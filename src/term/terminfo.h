// Terminal descriptions: named capabilities in the manner of terminfo. The driver writes no
// control sequence and recognises no key sequence that it has not looked up here by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace term {

// Terminfo is one terminal description. An absent capability reads as 0 or as the empty string,
// and its users rely on that: an absent output string writes nothing, an absent key recognises
// nothing.
struct Terminfo {
  std::vector<std::string> Names;  // the short name first, the description last
  std::map<std::string, std::int64_t, std::less<>> Numbers;
  std::map<std::string, std::string, std::less<>> Strings;

  std::int64_t number(std::string_view name) const;
  const std::string& string(std::string_view name) const;
};

// ANSI builds a fresh copy of the one built-in description, which fits the ANSI/VT100 sequences
// of current terminals and of the Windows 10 console.
Terminfo ANSI();

// TParm expands a parameter string of the terminfo language with up to nine parameters (more are
// ignored, missing ones are 0). It never fails: whatever it cannot interpret it drops. It
// interprets the string afresh on every call and keeps nothing between calls.
std::string TParm(std::string_view s, std::span<const std::int64_t> params);
std::string TParm(std::string_view s, std::initializer_list<std::int64_t> params);
// appendTParm is TParm appending to out, so that a flush builds its frame without temporaries.
void appendTParm(std::string& out, std::string_view s, std::span<const std::int64_t> params);

}  // namespace term
