#pragma once

#include <string>

namespace corvane {

// The longest prefix of text of at most maxBytes bytes that does not end in
// the middle of a UTF-8 sequence. Length limits count bytes, since texts are
// byte strings, but a cut must never leave half a character behind.
inline std::string utf8Prefix(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // sequence that the cut would split, then check whether that sequence
    // fits whole.
    std::size_t start = cut;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && cut - start < 4)
        --start;
    if (start < cut && (static_cast<unsigned char>(text[start]) & 0xC0) == 0xC0)
        cut = start;
    return text.substr(0, cut);
}

} // namespace corvane
