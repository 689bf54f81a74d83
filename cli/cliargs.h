#pragma once

#include "engine/copy/conflictrule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxn::cli {

/// How conflicts are answered: from the terminal, or always the same way.
enum class ConflictMode { Ask, Rewrite, Resume, Skip, Auto };

/// What vxn-copy is asked to do.
enum class CliCommand {
    Copy,  ///< copy the sources into the target folder
    Retry, ///< read the damaged areas of finished copies (`targets`) again from their sources
    Fill,  ///< read the damaged areas of `targets[0]` from `fillFrom`, a second copy of `sources[0]`
};

/// The parsed command line of vxn-copy.
struct CliOptions {
    CliCommand command = CliCommand::Copy;
    std::vector<std::string> sources;
    std::vector<std::string> targets; ///< the finished copies to repair (Retry, Fill)
    std::string fillFrom;             ///< the second copy to fill from (Fill)
    std::string targetFolder;
    std::int32_t blockSize = 512;
    ConflictMode conflicts = ConflictMode::Auto; ///< Auto: ask on a terminal, skip otherwise
    bool stopOnReadError = false;
    std::int64_t limitKBps = 0;
    std::optional<std::string> journalPath;
    std::optional<std::string> failedList; ///< where the sources that failed go, NUL-separated
    bool noJournal = false;
    bool noMap = false;      ///< no damage map beside copies with zero-filled blocks
    bool verify = false;     ///< read every finished copy back from the disk and compare it
    bool safeNames = false;  ///< visible substitutes for characters a target drive refuses
    int waitForSource = 600; ///< seconds to wait for a network source that stopped answering
    int retryPasses = 1;     ///< passes over the sectors of a damaged source that stay unreadable
    int readTimeout = 5;     ///< seconds after which a read of a damaged source counts as failed
    bool noLog = false;      ///< keep no report log
    bool noInhibit = false;  ///< let the computer sleep while a batch runs
    bool quiet = false;
    bool help = false;
    bool version = false;
};

/// The result of parsing: options, or a message for a bad command line.
struct ParseResult {
    CliOptions options;
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program's name. Options and paths may come in any order; "--"
/// ends the options. Uses getopt_long's global state: not to be called from two threads at once.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

/// The default action a conflict mode stands for (Ask for Ask and Auto).
DefaultAction DefaultActionOf(ConflictMode mode);

} // namespace vxn::cli
