// Reading a `kavo` text cell back into the text it stands for.
#pragma once

#include <string>
#include <string_view>

namespace kavo::testing_support {

// The inverse of the tool's escaping of text cells: \\ \t \n \r and \xHH.
std::string UnescapeCell(std::string_view cell);

}  // namespace kavo::testing_support
