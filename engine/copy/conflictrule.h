#pragma once

#include <cstdint>
#include <string>

namespace vxn {

/// What happens to a file whose target or partial file exists.
enum class ConflictDecision : std::int32_t { Skip = 0, Rewrite = 1, Resume = 2 };

/// An answer given "for all" remaining files of one batch. The codes are positions in the
/// default-action menu, so they match DefaultAction's.
enum class ApplyToAllChoice : std::int16_t { None = 0, RewriteAll = 2, ResumeAll = 3, SkipAll = 4 };

/// The persisted default action; anything but Ask answers every conflict without a question.
enum class DefaultAction : std::int16_t { Ask = 0, Rewrite = 2, Resume = 3, Skip = 4 };

/// The answer of the conflict question: a decision, and maybe a choice for all further conflicts.
struct ConflictAnswer {
    ConflictDecision decision = ConflictDecision::Skip;
    ApplyToAllChoice applyToAll = ApplyToAllChoice::None;
};

/// True when a conflict is decided without asking.
bool DecidesWithoutAsking(DefaultAction defaultAction, ApplyToAllChoice applyToAll);

/// The automatic rule: a default action other than Ask wins; otherwise an answer given for all.
ConflictDecision AutomaticDecision(DefaultAction defaultAction, ApplyToAllChoice applyToAll);

/// The stored text of a default action ("0", "2", "3", "4"); other text, "1" or out of range gives Ask.
DefaultAction ParseDefaultAction(const std::string& text);

} // namespace vxn
