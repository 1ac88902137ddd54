// A byte count as the program shows sizes everywhere (drive sizes, copy progress, search
// totals): "1023 Bytes", "1.00 KB", "4.77 MB", "47.7 MB", "477 MB", "2.00 GB".
#pragma once

#include <string>

namespace kavo {

// Below 1024: the plain number + " Bytes". Kilobytes always show two decimals; megabytes show
// three significant digits at most (two, one or no decimals by the byte count's digits);
// gigabytes two decimals. Thousands are grouped with ",". A negative size, or one between
// 1023 and 1024, gives "".
std::string FormatFileSize(double bytes);

}  // namespace kavo
