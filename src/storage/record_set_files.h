// Replacing a record set whose records come with an info file (a disk image) as one step.
// Two renames are never one step, so the pair is first staged beside the target, a commit
// mark is written, and only then are the two renamed over the old pair. Whoever opens the
// set next and finds the mark completes the move: after a crash at any point the set is
// either the old pair or the new one, never a record file read against the wrong info file.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace kavo {

// The info file that goes with the record file `record` ("X.nvi" -> "X-Info.nvi").
std::string InfoFileOf(std::string_view record);

// Moves the record file `fromRecord` and its info file over `toRecord` and its info file
// (logical paths, one file system). True when the new pair is in place.
bool ReplaceRecordSet(std::string_view fromRecord, std::string_view toRecord,
                      std::error_code& ec);

// Completes a replacement of `record`'s pair that a crash interrupted after its commit
// mark; a staged pair without a mark is left alone (it may still be being staged). Cheap
// when there is nothing to do (one file status); safe to run from several processes at once.
void SettleRecordSet(std::string_view record);

// Removes a staged pair that a crash left before its commit mark, which no opening ever
// completes. Only for a set that is being deleted: elsewhere the pair may still be staging.
void RemoveStagedRecordSet(std::string_view record);

}  // namespace kavo
