// The inotify event records of one read, turned into changes of the watched folders. Kept
// apart from the watch so that lost-event handling can be tried with made-up records.
#pragma once

#include <map>
#include <span>
#include <string>

#include "platform/change_watch.h"

namespace kavo::platform {

void AddInotifyEvents(std::span<const char> bytes, const std::map<int, std::string>& folders,
                      ChangeBatch& batch);

}  // namespace kavo::platform
