// The program's version as the About box and the thumbnail cache's failure folder name it.
#pragma once

namespace kavo {

inline constexpr char kProgramVersion[] = "1.025";

}  // namespace kavo
