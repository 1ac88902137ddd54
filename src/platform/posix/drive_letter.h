// Drive letters are ASCII and compare without case.
#pragma once

namespace kavo::platform::posix {

constexpr char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsDriveLetter(char c) {
  const char upper = ToUpperAscii(c);
  return upper >= 'A' && upper <= 'Z';
}

}  // namespace kavo::platform::posix
