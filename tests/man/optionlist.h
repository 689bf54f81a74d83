#pragma once

// The options a help text or a rendered manual page lists, to compare the two.

#include <set>
#include <string>

namespace vxn::test {

/// The options a usage text documents: the words beginning with '-' at the start of each line of its
/// "Options:" block ("  -q, --quiet   ..." gives -q and --quiet).
std::set<std::string> OptionsOfUsage(const std::string& usage);

/// The options a manual page, rendered as plain text without line breaks inside paragraphs,
/// documents: the terms of its OPTIONS section that begin with '-'.
std::set<std::string> OptionsOfManPage(const std::string& rendered);

} // namespace vxn::test
