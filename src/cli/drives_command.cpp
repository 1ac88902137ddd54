// `kavo drives`: the drive table with what is known of each drive.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "platform/drive_facts.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kDrivesUsage =
    "usage: kavo drives\n"
    "\n"
    "Lists the drives, one row each, in letter order: the drive, its kind code (UN unknown,\n"
    "RM removable, HD fixed, ND network, CD disc; empty for a RAM disk), whether it is ready,\n"
    "its file system, total and free bytes (free: what the user may still write), its volume\n"
    "name and the host folder it stands for.\n"
    "A drive that does not answer within 2 seconds (a sleeping disk, a lost network share)\n"
    "shows \"no\"; its file system, sizes and volume name are then empty.\n"
    "With --tsv the same fields are tab-separated, without the header.\n";

// Ties the "2 seconds" in the usage text to the deadline used when reading drives; changing the
// deadline stops the build until the text is updated.
static_assert(platform::kDriveDeadline == std::chrono::seconds(2), "the usage text names it");

int RunDrives(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kDrivesSpec = {"drives", "list the drives: kind, readiness, sizes, name",
                                     kDrivesUsage, RunDrives};

// Cell order must match the header in RunDrives; the sizes are printed only for a ready drive, so
// a drive that did not answer shows empty cells, not "0".
Row DriveRow(const platform::DriveFacts& facts) {
  const auto known = [&facts](std::uint64_t bytes) {
    return facts.ready ? std::to_string(bytes) : std::string();
  };
  // The letter gets a colon, for example 'C' becomes "C:".
  return {std::string(1, facts.letter) + ":",
          std::string(platform::KindCode(facts.kind)),
          facts.ready ? "yes" : "no",
          facts.fileSystem,
          known(facts.totalBytes),
          known(facts.freeBytes),
          facts.volumeName,
          facts.hostRoot};
}

int RunDrives(CommandContext& context, std::span<const std::string> args) {
  // Any argument is refused; the global options such as --tsv reach this code through
  // `context.options`, not `args`.
  if (!args.empty()) return UsageError(context, kDrivesSpec, "drives takes no arguments");
  std::vector<Row> rows;
  for (const platform::DriveFacts& facts : platform::ReadAllDriveFacts()) {
    rows.push_back(DriveRow(facts));
  }
  const Row header = {"Drive",       "Kind",       "Ready",       "File system",
                      "Total bytes", "Free bytes", "Volume name", "Host root"};
  // With --tsv the rows are tab-separated and the header is left out, as the usage says.
  WriteRows(context.out, context.options.tsv, header, rows);
  return kExitOk;
}

}  // namespace

void RegisterDrivesCommands(CommandTable& table) { table.Add(kDrivesSpec); }

}  // namespace kavo::cli
