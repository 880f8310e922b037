// libFuzzer entry: every byte string is a page source. Besides running the whole
// conversion under the sanitizers, small inputs are checked against the literal
// transcriptions of the list, block-end and re-flow routines and of the whole
// conversion.

#include "ListOracle.h"
#include "capture/SMUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string source(reinterpret_cast<const char *>(data), size);
    const std::string text = corvane::HtmlToText(source);
    const std::string squashed = corvane::SquashText(text);
    Check(squashed.size() == text.size());
    if (corvane::CountOccurrences(corvane::LowerAscii(source), "<html") != 0) {
        // The tag scan removes every "<" and the "@" markers all go.
        Check(text.find('<') == std::string::npos);
        Check(text.find('@') == std::string::npos);
    }

    // The transcriptions are quadratic: keep them to small inputs.
    if (size <= 512) {
        Check(corvane::MarkUnorderedItems(source) == corvane::oracle::MarkUnorderedItems(source));
        Check(corvane::NumberOrderedItems(source) == corvane::oracle::NumberOrderedItems(source));
        Check(corvane::MarkBlockEnds(source) == corvane::oracle::MarkBlockEnds(source));
        Check(corvane::ReflowParagraphs(source) == corvane::oracle::ReflowParagraphs(source));
        Check(text == corvane::oracle::HtmlToText(source));
    }
    return 0;
}
