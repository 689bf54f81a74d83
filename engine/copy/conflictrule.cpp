/*
 * Answers a file conflict without a question whenever a default action other than Ask is set or a
 * for-all answer was given in the batch; the default action outranks the for-all answer.
 */
#include "engine/copy/conflictrule.h"

namespace vxn {

bool DecidesWithoutAsking(DefaultAction defaultAction, ApplyToAllChoice applyToAll) {
    return defaultAction != DefaultAction::Ask || applyToAll != ApplyToAllChoice::None;
}

ConflictDecision AutomaticDecision(DefaultAction defaultAction, ApplyToAllChoice applyToAll) {
    switch (defaultAction) {
    case DefaultAction::Rewrite:
        return ConflictDecision::Rewrite;
    case DefaultAction::Resume:
        return ConflictDecision::Resume;
    case DefaultAction::Skip:
        return ConflictDecision::Skip;
    case DefaultAction::Ask:
        break;
    }
    // Reached only with Ask: Ask with ResumeAll gives Resume.
    switch (applyToAll) {
    case ApplyToAllChoice::RewriteAll:
        return ConflictDecision::Rewrite;
    case ApplyToAllChoice::ResumeAll:
        return ConflictDecision::Resume;
    // SkipAll lands here, and so does None, making Ask with None a Skip.
    default:
        return ConflictDecision::Skip;
    }
}

} // namespace vxn
