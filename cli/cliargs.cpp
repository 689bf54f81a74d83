/*
 * Turns vxn-copy's command-line words into CliOptions, or into an error message. ParseCommandLine
 * copies the words into a C argument vector and runs getopt_long over long options only. Each
 * answer is checked against the word it came from, so an abbreviated name or a misplaced value is
 * refused with the reason RefusalOf gives. Values are range-checked per option and paths are kept
 * in the order given. A plain copy then takes its last path as the target folder and the rest as
 * sources, while --retry and --fill-from hand their paths to RepairArguments.
 */
#include "cli/cliargs.h"

#include "engine/copy/blockpolicy.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>
#include <string_view>

namespace vxn::cli {
namespace {

// The whole text must be a base-10 integer with nothing before or after it. "12k" fails because
// parsing stops at 'k', "+5" and " 5" fail because from_chars takes no plus sign or space, and a
// value too big for 64 bits fails with result_out_of_range.
bool ParseInteger(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Each code is the val of one kLongOptions entry, counting up from 256, and the switch in
// ParseCommandLine dispatches on it.
enum OptionCode {
    kBlockSize = 256, // above every character getopt_long may answer with
    kDefaultAction,
    kLimit,
    kWaitForSource,
    kRetryPasses,
    kReadTimeout,
    kRetry,
    kFillFrom,
    kJournal,
    kFailedList,
    kStopOnReadError,
    kNoJournal,
    kNoMap,
    kSafeNames,
    kVerify,
    kNoLog,
    kNoInhibit,
    kQuiet,
    kHelp,
    kVersion,
};

// No short forms. "-": arguments come back in order (paths as code 1), never reordered, also under
// POSIXLY_CORRECT; ":": a missing value is told apart.
constexpr char kShortOptions[] = "-:";
// With flag left null, getopt_long answers with val itself. The all-null last entry ends the
// table, both for getopt_long and for the loop in TakesValue.
constexpr option kLongOptions[] = {
    {"block-size", required_argument, nullptr, kBlockSize},
    {"default-action", required_argument, nullptr, kDefaultAction},
    {"limit", required_argument, nullptr, kLimit},
    {"wait-for-source", required_argument, nullptr, kWaitForSource},
    {"retry-passes", required_argument, nullptr, kRetryPasses},
    {"read-timeout", required_argument, nullptr, kReadTimeout},
    {"retry", no_argument, nullptr, kRetry},
    {"fill-from", required_argument, nullptr, kFillFrom},
    {"journal", required_argument, nullptr, kJournal},
    {"failed-list", required_argument, nullptr, kFailedList},
    {"stop-on-read-error", no_argument, nullptr, kStopOnReadError},
    {"no-journal", no_argument, nullptr, kNoJournal},
    {"no-map", no_argument, nullptr, kNoMap},
    {"verify", no_argument, nullptr, kVerify},
    {"safe-names", no_argument, nullptr, kSafeNames},
    {"no-log", no_argument, nullptr, kNoLog},
    {"no-inhibit", no_argument, nullptr, kNoInhibit},
    {"quiet", no_argument, nullptr, kQuiet},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// "--name" or "--name=value" as given, without the value.
std::string_view OptionName(std::string_view word) {
    // find gives npos when there is no '=', and substr(0, npos) keeps the whole word: "--limit=5"
    // gives "--limit", and "--quiet" stays "--quiet".
    return word.substr(0, word.find('='));
}

// `name` still carries its leading "--", which substr(2) strips before it is compared with each
// entry. Callers only pass words that start with "--".
bool TakesValue(std::string_view name) {
    for (const option* o = kLongOptions; o->name; ++o)
        if (o->has_arg == required_argument && name.substr(2) == o->name)
            return true;
    return false;
}

// getopt_long also takes an unambiguous abbreviation ("--qui"); only the whole name counts here.
bool NamesInFull(std::string_view word, const char* name) {
    // "--qui" gives "qui", which differs from "quiet", so the word is refused even though
    // getopt_long matched it.
    return word.starts_with("--") && OptionName(word).substr(2) == name;
}

// Why `word`, an argument that looks like an option, is refused.
std::string RefusalOf(const std::string& word) {
    // Only a "--" word can be told apart by its value. "--limit" alone gives "--limit needs a
    // value", and "--quiet=1" gives "--quiet takes no value".
    if (word.starts_with("--")) {
        const std::string_view name = OptionName(word);
        const bool hasValue = name.size() != word.size();
        if (!hasValue && TakesValue(name))
            return std::string(name) + " needs a value";
        if (hasValue && !TakesValue(name))
            return std::string(name) + " takes no value";
    }
    // Everything else, such as "--colour", "--qui" or "-x", is reported as unknown, with the word
    // as it was typed.
    return "unknown option: " + word;
}

// The paths of --retry (TARGET...) and --fill-from (SOURCE TARGET).
ParseResult& RepairArguments(ParseResult& result, std::vector<std::string>& positional,
                             const std::vector<std::string>& words) {
    // The options were already set while parsing. Here only the positional paths are distributed
    // and checked.
    CliOptions& o = result.options;
    // Counts the words that name either option in full, so "--retry --retry" and "--retry
    // --fill-from X" both count 2. The command field alone cannot show this, because the later
    // option overwrites it.
    const bool both = std::count_if(words.begin(), words.end(), [](const std::string& w) {
                          return NamesInFull(w, "retry") || NamesInFull(w, "fill-from");
                      }) > 1;
    // The checks run in this order, and only the first one that applies sets the error.
    if (both)
        result.error = "--retry and --fill-from are given once, and not together";
    else if (std::find(positional.begin(), positional.end(), std::string()) != positional.end())
        result.error = "an empty path was given";
    else if (o.command == CliCommand::Retry && positional.empty())
        result.error = "--retry needs the copies to read again";
    else if (o.command == CliCommand::Fill && positional.size() != 2)
        result.error = "--fill-from OTHER needs the SOURCE and the TARGET, and nothing else";
    else if (o.command == CliCommand::Fill)
        o.sources = {positional[0]};
    // Retry takes every path as a target, because end minus size is begin. Fill takes only the
    // last one, so with ["disc.img", "copy.img"] the source is "disc.img" and the target is
    // "copy.img".
    o.targets = {positional.end() - (o.command == CliCommand::Fill ? 1 : positional.size()),
                 positional.end()};
    return result;
}

} // namespace

// The block sizes and the 0 to 99 retry passes named here are the ones ParseCommandLine accepts.
// The two must be changed together.
std::string UsageText() {
    return "Usage: vxn-copy [options] SOURCE... TARGET_FOLDER\n"
           "       vxn-copy [options] --retry TARGET...\n"
           "       vxn-copy [options] --fill-from OTHER SOURCE TARGET\n"
           "Copies each SOURCE file into TARGET_FOLDER through a partial file (name + \".vx\"),\n"
           "renamed only when complete; a SOURCE folder is copied whole into TARGET_FOLDER/NAME.\n"
           "An interrupted copy can be resumed.\n"
           "\n"
           "A copy whose source had unreadable areas keeps their map beside it (TARGET.vxmap).\n"
           "--retry reads those areas of each finished TARGET again from the source the map\n"
           "names, and --fill-from reads them from OTHER, a second copy of SOURCE's data (another\n"
           "disc, a backup), once OTHER agrees with the copy's good areas where it is compared.\n"
           "What is read is written in place; a copy with nothing left unreadable loses its map.\n"
           "\n"
           "Options:\n"
           "  --block-size N          bytes per block: 512 (default), 1024, 4096, 8192, 16384, 32768\n"
           "  --default-action A      what to do with an existing target or partial file:\n"
           "                          ask, rewrite, resume or skip (default: ask on a terminal,\n"
           "                          skip otherwise)\n"
           "  --stop-on-read-error    stop at the first unreadable block (default: read around the\n"
           "                          damage, then trim, scrape and retry it; what stays unreadable\n"
           "                          is written as zeros)\n"
           "  --retry-passes N        passes over the sectors that stay unreadable after scraping\n"
           "                          (default 1; 0 to 99)\n"
           "  --read-timeout SECONDS  a read of a damaged source that takes longer counts as failed\n"
           "                          where the copy decides how far to skip (default 5)\n"
           "  --retry                 read the unreadable areas of finished copies again\n"
           "  --fill-from OTHER       read the unreadable areas of a copy from OTHER\n"
           "  --limit KBPS            hold the copy to KBPS kilobytes per second (0: no limit)\n"
           "  --journal PATH          journal of pending copies (default: the user's journal)\n"
           "  --no-journal            keep no journal\n"
           "  --failed-list FILE      write the sources that failed to FILE, each ended by a NUL\n"
           "                          byte (xargs -0), to copy them again later\n"
           "  --no-map                write no damage map (NAME.vxmap) beside a copy with\n"
           "                          unreadable blocks\n"
           "  --verify                read each finished copy back from the disk and compare it\n"
           "                          with its source before giving it its name\n"
           "  --wait-for-source SECONDS\n"
           "                          how long to wait for a source on a network share that stopped\n"
           "                          answering before the batch stops (default 600; 0: no wait)\n"
           "  --safe-names            give names a FAT, exFAT or NTFS drive refuses (? : * and the\n"
           "                          like) visible substitutes (？ ：) instead of failing them\n"
           "  --no-log                keep no report log (default: the user's report log)\n"
           "  --no-inhibit            let the computer sleep while copying (default: a batch that\n"
           "                          runs longer than 3 seconds keeps it awake, and a shutdown\n"
           "                          first stops the batch as SIGTERM does)\n"
           "  --quiet                 print no report lines\n"
           "  --help                  show this text\n"
           "  --version               show the version\n"
           "\n"
           "Exit status: 0 all files copied, 1 some files skipped or failed, 2 bad arguments,\n"
           "3 batch stopped by an error (unreadable block, write error, full disk), 4 interrupted\n"
           "(SIGINT, SIGTERM, SIGHUP, a shutdown), 5 the list of pending copies could not be saved.\n"
           "With --retry and --fill-from: 0 every copy named is whole now, 1 some stay damaged\n"
           "or were left alone, 4 interrupted.\n";
}

// `args` are the words after the program's name. The function returns at the first refused word,
// with result.error set and the options only partly filled.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& o = result.options;
    std::vector<std::string> positional;

    // getopt_long wants a C argument vector with the program's name in front; it gets copies.
    std::vector<std::string> words;
    // The name goes in front because getopt_long starts reading at argv[1].
    words.reserve(args.size() + 1);
    words.emplace_back("vxn-copy");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // Each pointer points into a string in `words`. Nothing is added to `words` after this, so the
    // pointers stay valid for the whole loop.
    for (auto& w : words)
        argv.push_back(w.data());
    // getopt_long expects argv[argc] to be null, as in a real main.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    optind = 0; // glibc: a full reset, also of the place inside a half-read "-abc"
    opterr = 0; // the messages are ours
    for (;;) {
        // With "-" leading the option string nothing is reordered and every call reads the
        // argument at optind, so `at` names the argument behind the answer.
        const int at = optind == 0 ? 1 : optind;
        int index = -1;
        // `index` is set only when a long option matched. It is read below only after '?' and ':'
        // have been ruled out, so the -1 is never used as a subscript.
        const int code = ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &index);
        if (code == -1)
            break;
        // Code 1 is a word that is not an option, handed back in place because of the leading "-"
        // in kShortOptions.
        if (code == 1) {
            positional.emplace_back(optarg);
            continue;
        }
        // This is the option as typed, for example "--limit=5" or "--limit" when the value follows
        // as the next word.
        const std::string& word = words[static_cast<std::size_t>(at)];
        // '?' is an unknown or ambiguous name, or a value given to a flag. ':' is a required value
        // missing at the end of the words.
        if (code == '?' || code == ':' || !NamesInFull(word, kLongOptions[index].name)) {
            result.error = RefusalOf(word);
            return result;
        }
        // optarg is null for options without a value, so every flag sees an empty value here.
        // "--journal=" also gives an empty value, which its case refuses.
        const std::string value = optarg ? optarg : "";
        std::int64_t number = 0;
        switch (code) {
        case kBlockSize:
            // The number is checked as 64 bits before it is narrowed, so a huge value cannot wrap
            // into an allowed size.
            if (!ParseInteger(value, number) || !IsBlockSize(number)) {
                result.error =
                    "--block-size must be 512, 1024, 4096, 8192, 16384 or 32768, not '" + value + "'";
                return result;
            }
            o.blockSize = static_cast<std::int32_t>(number);
            break;
        case kDefaultAction:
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
            break;
        case kLimit:
            // The budget per half second (KB/s × 512 bytes) must fit in 32 bits.
            if (!ParseInteger(value, number) || number < 0 || number > 4194303) {
                result.error =
                    "--limit must be a whole number of KB/s from 0 to 4194303, not '" + value + "'";
                return result;
            }
            // When an option is repeated, the last value wins: "--limit 5 --limit 7" leaves 7.
            o.limitKBps = number;
            break;
        case kWaitForSource:
            // 86400 seconds is one day, and 0 turns the wait off.
            if (!ParseInteger(value, number) || number < 0 || number > 86400) {
                result.error = "--wait-for-source must be a whole number of seconds from 0 to 86400, not '" +
                               value + "'";
                return result;
            }
            o.waitForSource = static_cast<int>(number);
            break;
        case kRetryPasses:
            if (!ParseInteger(value, number) || number < 0 || number > 99) {
                result.error = "--retry-passes must be a whole number from 0 to 99, not '" + value + "'";
                return result;
            }
            o.retryPasses = static_cast<int>(number);
            break;
        case kReadTimeout:
            // Unlike the other numbers, 0 is refused here, so the smallest timeout is 1 second.
            if (!ParseInteger(value, number) || number < 1 || number > 3600) {
                result.error =
                    "--read-timeout must be a whole number of seconds from 1 to 3600, not '" + value + "'";
                return result;
            }
            o.readTimeout = static_cast<int>(number);
            break;
        // Setting only the command here means that a later --fill-from would overwrite it.
        // RepairArguments reports the pair by counting the words instead.
        case kRetry:
            o.command = CliCommand::Retry;
            break;
        case kFillFrom:
            // Only "--fill-from=" can reach this case with an empty value. A separate empty word
            // is taken as the value too, and is refused the same way.
            if (value.empty()) {
                result.error = "--fill-from needs a path";
                return result;
            }
            o.command = CliCommand::Fill;
            o.fillFrom = value;
            break;
        case kJournal:
            if (value.empty()) {
                result.error = "--journal needs a path";
                return result;
            }
            // A set journalPath is what the --no-journal check below tests.
            o.journalPath = value;
            break;
        case kFailedList:
            if (value.empty()) {
                result.error = "--failed-list needs a path";
                return result;
            }
            o.failedList = value;
            break;
        case kStopOnReadError:
            o.stopOnReadError = true;
            break;
        case kNoJournal:
            o.noJournal = true;
            break;
        case kSafeNames:
            o.safeNames = true;
            break;
        case kNoMap:
            o.noMap = true;
            break;
        case kVerify:
            o.verify = true;
            break;
        case kNoLog:
            o.noLog = true;
            break;
        case kNoInhibit:
            o.noInhibit = true;
            break;
        case kQuiet:
            o.quiet = true;
            break;
        case kHelp:
            o.help = true;
            break;
        case kVersion:
            o.version = true;
            break;
        }
    }
    // After "--" the rest are paths, whatever they look like.
    for (int i = optind; i < argc; ++i)
        positional.push_back(words[static_cast<std::size_t>(i)]);

    // Help and version skip every path check, so "vxn-copy --help" needs no paths. Errors found
    // during the loop are still returned first.
    if (o.help || o.version)
        return result;
    if (o.noJournal && o.journalPath) {
        result.error = "--journal and --no-journal exclude each other";
        return result;
    }
    // Retry and Fill have their own path rules, so the copy rules below never apply to them.
    if (o.command != CliCommand::Copy)
        return RepairArguments(result, positional, words);
    // One path alone gives "no target folder given", and none at all gives the other message.
    if (positional.size() < 2) {
        result.error = positional.empty() ? "no source and no target folder given" : "no target folder given";
        return result;
    }
    // The last path is the target folder: "a b dir" gives sources {a, b} and target dir.
    o.targetFolder = positional.back();
    positional.pop_back();
    // An empty source is refused only here. The earlier check covers only the target folder, which
    // is checked right after.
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

// Ask, and any value without its own case, maps to DefaultAction::Ask.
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
