// From what the person types to the pattern lists the searches test (utility command "lik").
// Both expansions return a list of wildcard patterns (see wildcard.h) separated by ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::search {

// The phrase boxes' form: ";" means Or and "+" means And, and every term gets "*" on both
// sides unless it is written in double quotes. "mp3" -> "*mp3*", "a;b+c" -> "*a*;*b*+*c*",
// "abc;\"def\"" -> "*abc*;def", "" -> "*". Blanks around the text are dropped.
std::string PlainExpansion(std::string_view text);

// The search box's form, for a text already lower-cased and trimmed:
// - a filter description such as "music (*.mp3;*.wma)" or "web pages(.htm;.html)" stands for
//   the patterns in its parentheses, which get no "*" at their ends;
// - `wildCards`: every term is wrapped in "*" and every "." becomes "*." ("abc" -> "*abc*",
//   ".mp3" -> "*.mp3");
// - `smartExtensions`: an extension of more than 5 characters is read as 3-letter extensions
//   run together (".mp3wma" -> "*.mp3;*.wma", "song.mp3wmaogg" -> "*song*.mp3;*song*.wma;...").
std::string SmartExpansion(std::string_view text, bool wildCards, bool smartExtensions);

// A search text in the form the names it looks for are stored: the characters a Windows name
// cannot hold ("|", "<", "\\", ...) are mapped as every logical name holds them, so "pipe|name"
// finds the file named so. "*" and "?" stay wildcards, except inside "[...]", where they
// stand for themselves and are mapped as well; ";", "#" and the brackets are not name
// characters that need mapping and keep their meaning.
std::string LogicalSearchText(std::string_view text);

// The pattern list of what is typed in the search box (trimmed, mapped as above, folded,
// smart-expanded): what both the image search and the walk of the disks test.
std::string SearchBoxPatterns(std::string_view typed, bool wildCards, bool smartExtensions);

// The patterns of a list, split at ";" (empty pieces kept). An empty list has no patterns.
std::vector<std::string> SplitPatterns(std::string_view list);

}  // namespace kavo::search
