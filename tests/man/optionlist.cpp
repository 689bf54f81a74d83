#include "tests/man/optionlist.h"

#include "tests/support/textlines.h"

#include <sstream>
#include <vector>

namespace vxn::test {

namespace {

std::size_t Indent(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

// "-q, --quiet N   text" gives -q and --quiet: the leading words that are options, a comma between.
void AddLeadingOptions(const std::string& line, std::set<std::string>& options) {
    std::istringstream words(line);
    for (std::string word; words >> word && word.starts_with('-');) {
        const bool more = word.ends_with(',');
        if (more)
            word.pop_back();
        options.insert(word.substr(0, word.find('=')));
        if (!more)
            break;
    }
}

} // namespace

std::set<std::string> OptionsOfUsage(const std::string& usage) {
    std::set<std::string> options;
    bool inBlock = false;
    for (const std::string& line : Lines(usage)) {
        if (line == "Options:") {
            inBlock = true;
            continue;
        }
        if (!inBlock)
            continue;
        if (line.empty() || Indent(line) == 0)
            break;
        AddLeadingOptions(line, options);
    }
    return options;
}

std::set<std::string> OptionsOfManPage(const std::string& rendered) {
    // A section runs from its heading (no indentation) to the next one; its terms are the lines
    // indented least, their descriptions deeper.
    std::vector<std::string> section;
    bool inSection = false;
    for (const std::string& line : Lines(rendered)) {
        if (!line.empty() && Indent(line) == 0) {
            inSection = line == "OPTIONS";
            continue;
        }
        if (inSection && !line.empty())
            section.push_back(line);
    }
    std::size_t termIndent = std::string::npos;
    for (const std::string& line : section)
        termIndent = std::min(termIndent, Indent(line));
    std::set<std::string> options;
    for (const std::string& line : section)
        if (Indent(line) == termIndent)
            AddLeadingOptions(line, options);
    return options;
}

} // namespace vxn::test
