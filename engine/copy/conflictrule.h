#pragma once

#include <cstdint>

namespace vxn {

/// What happens to a file whose target or partial file exists.
enum class ConflictDecision : std::int32_t { Skip = 0, Rewrite = 1, Resume = 2 };

/// An answer given "for all" remaining files of one batch.
enum class ApplyToAllChoice : std::int16_t { None, RewriteAll, ResumeAll, SkipAll };

/// The default action; anything but Ask answers every conflict without a question.
enum class DefaultAction : std::int16_t { Ask, Rewrite, Resume, Skip };

/// The answer of the conflict question: a decision, and maybe a choice for all further conflicts.
struct ConflictAnswer {
    ConflictDecision decision = ConflictDecision::Skip;
    ApplyToAllChoice applyToAll = ApplyToAllChoice::None;
};

/// True when a conflict is decided without asking.
bool DecidesWithoutAsking(DefaultAction defaultAction, ApplyToAllChoice applyToAll);

/// The automatic rule: a default action other than Ask wins; otherwise an answer given for all.
ConflictDecision AutomaticDecision(DefaultAction defaultAction, ApplyToAllChoice applyToAll);

} // namespace vxn
