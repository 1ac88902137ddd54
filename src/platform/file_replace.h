// Replacing a file by text made of several pieces (a header and a large body), written one
// after the other: a caller with tens of megabytes of records need not join them first.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <system_error>

namespace kavo::platform {

// As ReplaceFile (file_system.h), with the file's text being `parts` in order.
bool ReplaceFileWith(std::string_view path, std::span<const std::string_view> parts,
                     std::error_code& ec);
inline bool ReplaceFileWith(std::string_view path, std::initializer_list<std::string_view> parts,
                            std::error_code& ec) {
  return ReplaceFileWith(path, std::span<const std::string_view>(parts.begin(), parts.size()), ec);
}

}  // namespace kavo::platform
