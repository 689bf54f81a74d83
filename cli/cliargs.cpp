#include "cli/cliargs.h"

#include "engine/copy/blockpolicy.h"

#include <charconv>

namespace vxn::cli {
namespace {

bool ParseInteger(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

std::string UsageText() {
    return "Usage: vxn-copy [options] SOURCE... TARGET_FOLDER\n"
           "Copies each SOURCE file into TARGET_FOLDER through a partial file (name + \".vx\"),\n"
           "renamed only when complete. An interrupted copy can be resumed.\n"
           "\n"
           "Options:\n"
           "  --block-size N          bytes per block: 512 (default), 1024, 4096, 8192, 16384, 32768\n"
           "  --default-action A      what to do with an existing target or partial file:\n"
           "                          ask, rewrite, resume or skip (default: ask on a terminal,\n"
           "                          skip otherwise)\n"
           "  --stop-on-read-error    stop at the first unreadable block (default: write it as zeros)\n"
           "  --limit KBPS            hold the copy to KBPS kilobytes per second (0: no limit)\n"
           "  --journal PATH          journal of pending copies (default: the user's journal)\n"
           "  --no-journal            keep no journal\n"
           "  --quiet                 print no report lines\n"
           "  --help                  show this text\n"
           "  --version               show the version\n"
           "\n"
           "Exit status: 0 all files copied, 1 some files skipped or failed, 2 bad arguments,\n"
           "3 batch stopped by an error (unreadable block, write error, full disk), 4 interrupted\n"
           "(SIGINT, SIGTERM, SIGHUP), 5 the list of pending copies could not be saved.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& o = result.options;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.rfind("--", 0) != 0) {
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
                result.error = "unknown option: " + arg;
                return result;
            }
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                result.error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        std::int64_t number = 0;
        if (name == "--block-size") {
            if (!takeValue())
                return result;
            if (!ParseInteger(value, number) || !IsBlockSize(number)) {
                result.error =
                    "--block-size must be 512, 1024, 4096, 8192, 16384 or 32768, not '" + value + "'";
                return result;
            }
            o.blockSize = static_cast<std::int32_t>(number);
        } else if (name == "--default-action") {
            if (!takeValue())
                return result;
            if (value == "ask")
                o.conflicts = ConflictMode::Ask;
            else if (value == "rewrite")
                o.conflicts = ConflictMode::Rewrite;
            else if (value == "resume")
                o.conflicts = ConflictMode::Resume;
            else if (value == "skip")
                o.conflicts = ConflictMode::Skip;
            else {
                result.error = "--default-action must be ask, rewrite, resume or skip, not '" + value + "'";
                return result;
            }
        } else if (name == "--limit") {
            if (!takeValue())
                return result;
            // The budget per half second (KB/s × 512 bytes) must fit in 32 bits.
            if (!ParseInteger(value, number) || number < 0 || number > 4194303) {
                result.error =
                    "--limit must be a whole number of KB/s from 0 to 4194303, not '" + value + "'";
                return result;
            }
            o.limitKBps = number;
        } else if (name == "--journal") {
            if (!takeValue())
                return result;
            if (value.empty()) {
                result.error = "--journal needs a path";
                return result;
            }
            o.journalPath = value;
        } else if (hasValue) {
            result.error = name + " takes no value";
            return result;
        } else if (name == "--stop-on-read-error") {
            o.stopOnReadError = true;
        } else if (name == "--no-journal") {
            o.noJournal = true;
        } else if (name == "--quiet") {
            o.quiet = true;
        } else if (name == "--help") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else {
            result.error = "unknown option: " + arg;
            return result;
        }
    }
    if (o.help || o.version)
        return result;
    if (o.noJournal && o.journalPath) {
        result.error = "--journal and --no-journal exclude each other";
        return result;
    }
    if (positional.size() < 2) {
        result.error = positional.empty() ? "no source and no target folder given" : "no target folder given";
        return result;
    }
    o.targetFolder = positional.back();
    positional.pop_back();
    for (const auto& s : positional)
        if (s.empty()) {
            result.error = "an empty source path was given";
            return result;
        }
    if (o.targetFolder.empty()) {
        result.error = "the target folder is empty";
        return result;
    }
    o.sources = std::move(positional);
    return result;
}

DefaultAction DefaultActionOf(ConflictMode mode) {
    switch (mode) {
    case ConflictMode::Rewrite:
        return DefaultAction::Rewrite;
    case ConflictMode::Resume:
        return DefaultAction::Resume;
    case ConflictMode::Skip:
        return DefaultAction::Skip;
    default:
        return DefaultAction::Ask;
    }
}

} // namespace vxn::cli
