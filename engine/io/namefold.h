#pragma once

#include <string>

namespace vxn {

/// `name` with every letter in lower case: ASCII directly, other letters of valid UTF-8 through the
/// C library's Unicode tables. Bytes that are not valid UTF-8 stay as they are.
std::string FoldCase(const std::string& name);

} // namespace vxn
