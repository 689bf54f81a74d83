/*
 * Turns the texts of the two position fields into the three results the window needs, reading all
 * numbers through NumberText. The size hint reads "from" only as a whole number and "to" by its
 * leading number, and it is shown only when the changed field starts with a positive number. The
 * part that Ok adds reads both fields by their leading numbers and rounds each position before
 * subtracting. With "10" and "19.6", the hint is rint(19.6 - 10 + 1) = rint(10.6) = 11, and Ok
 * adds 10 to 20 with size 11.
 */
#include "resizer/core/positionrule.h"

#include "resizer/core/numbertext.h"

namespace resizer {

namespace {

const char* const kNoPartSize = "no part size";

} // namespace

std::optional<std::string> PositionRule::hexReplacement(std::string_view text) {
    const auto value = NumberText::hexSuffixValue(text);
    if (!value)
        return std::nullopt;
    return std::to_string(*value);
}

std::optional<std::int64_t> PositionRule::partSize(std::string_view changed, std::string_view from,
                                                   std::string_view to) {
    // Text without a leading number counts as 0.
    if (!(NumberText::leadingNumber(changed).value_or(0) > 0))
        return std::nullopt;
    // "to" is read by its leading number, "from" only when it is a number as a whole.
    const auto first = NumberText::wholeNumber(from);
    if (!first)
        return std::nullopt;
    const auto last = NumberText::leadingNumber(to).value_or(0);
    // The fractional difference is rounded as a whole, so "1" to "4.5" gives rint(4.5) = 4, a half
    // going to the even neighbour.
    const auto size = NumberText::roundToWhole(last - *first + 1);
    if (!size || *size < 1)
        return std::nullopt;
    return *size;
}

std::string PositionRule::partSizeText(std::string_view changed, std::string_view from, std::string_view to) {
    const auto size = partSize(changed, from, to);
    return size ? "Part size: " + std::to_string(*size) : kNoPartSize;
}

std::optional<FilePart> PositionRule::partFromFields(std::string_view from, std::string_view to) {
    const auto start = NumberText::roundToWhole(NumberText::leadingNumber(from).value_or(0));
    const auto end = NumberText::roundToWhole(NumberText::leadingNumber(to).value_or(0));
    // A text without a leading number counts as 0 and so is rejected here, like any position below
    // 1.
    if (!start || !end || *start < 1 || *end < 1)
        return std::nullopt;
    // start >= 1, so end - start + 1 cannot overflow.
    const std::int64_t size = *end - *start + 1;
    if (size < 1)
        return std::nullopt;
    return FilePart{*start, *end, size};
}

} // namespace resizer
