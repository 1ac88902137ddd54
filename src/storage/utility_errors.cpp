// Error numbers and the texts the person reads for them. The program has always numbered its
// run-time errors this way (53 file not found, 70 permission denied, ...), and the numbers
// travel between commands as texts, so failures of the platform layer are mapped onto them.
#include <array>
#include <string>
#include <system_error>

#include "storage/utility_command.h"

namespace kavo {

namespace {

struct ErrorText {
  int number;
  std::string_view text;
};

constexpr std::array<ErrorText, 16> kErrorTexts = {{
    {5, "Invalid procedure call or argument"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

struct ErrcNumber {
  std::errc errc;
  int number;
};

constexpr std::array<ErrcNumber, 16> kErrcNumbers = {{
    {std::errc::invalid_argument, 5},
    {std::errc::filename_too_long, 52},
    {std::errc::no_such_file_or_directory, 53},
    {std::errc::device_or_resource_busy, 55},  // what Windows calls a file in use
    {std::errc::text_file_busy, 55},
    {std::errc::io_error, 57},
    {std::errc::file_exists, 58},
    {std::errc::no_space_on_device, 61},
    {std::errc::too_many_files_open, 67},
    {std::errc::too_many_files_open_in_system, 67},
    {std::errc::no_such_device, 68},
    {std::errc::permission_denied, 70},
    {std::errc::operation_not_permitted, 70},
    {std::errc::timed_out, 71},  // a drive that did not answer in time
    {std::errc::cross_device_link, 74},
    {std::errc::read_only_file_system, 75},
}};

}  // namespace

int ErrorNumber(std::error_code ec) {
  if (!ec) return 0;
  for (const ErrcNumber& entry : kErrcNumbers) {
    if (ec == entry.errc) return entry.number;
  }
  return 75;  // any other failure to reach a path
}

std::string ErrorDescription(int number) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.number == number) return std::string(entry.text);
  }
  return "Error " + std::to_string(number);
}

std::string ErrorDescription(std::error_code ec) {
  if (!ec) return {};
  for (const ErrcNumber& entry : kErrcNumbers) {
    if (ec == entry.errc) return ErrorDescription(entry.number);
  }
  return ec.message();  // more useful to the person than a catch-all number
}

}  // namespace kavo
