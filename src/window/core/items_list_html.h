// "Save Items List": the listed items as an HTML table, and the name the file is offered under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

// One table row per item: its name, then its text in each further column. Every text is
// escaped, so a name holding "<" or "&" stays a name; "\ ..." (a shortened path's tail) is
// dropped; each text after the name ends in "&nbsp;" so that an empty cell keeps its border.
std::string ItemsListHtml(const std::vector<std::string>& headers,
                          const std::vector<std::vector<std::string>>& rows);

// "Search results for <text>.htm" for search results, else "Item list for <folder>.htm". A
// "/" or "\" in the text would make a path of it and becomes "_".
std::string ItemsListFileName(bool searchResults, std::string_view searchText,
                              std::string_view folderName);

}  // namespace kavo::window
