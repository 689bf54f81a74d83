#pragma once

#include <optional>
#include <string>

namespace vxn {

/// A report line as a terminal or a log file may show it. Every control character becomes a
/// backslash escape as `ls --quoting-style=escape` writes names: \a \b \t \n \v \f \r, the others as
/// three octal digits (ESC as \033, DEL as \177), and so do the C1 controls U+0080..U+009F written
/// in UTF-8 (each of their two bytes, "\302\233"); a backslash is doubled so that the shown text reads
/// back to exactly one line. Everything else, UTF-8 or not, is kept byte for byte. A file name can
/// then neither start a line of its own nor move the cursor or change the terminal's colours.
std::string EscapeReportLine(const std::string& line);

/// The text EscapeReportLine made `escaped` from; nothing when `escaped` holds a backslash that
/// EscapeReportLine would not have written.
std::optional<std::string> UnescapeReportLine(const std::string& escaped);

} // namespace vxn
