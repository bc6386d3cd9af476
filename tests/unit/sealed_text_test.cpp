// Sealed texts (encrypted scripts): round trips, and every kind of damage refused with nothing
// of the plain text handed out.
#include "tools/sealed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kesta::open_sealed_text;
using kesta::seal_text;

constexpr unsigned kFewIterations = 1000; // the layout is the same; the tests stay quick

// EXPECT rather than ASSERT, because this helper returns a value; a failed seal is still recorded,
// and the test carries on with whatever out holds.
std::string sealed(std::string_view plain, std::string_view password)
{
    std::string out;
    EXPECT_TRUE(seal_text(plain, password, out, kFewIterations));
    return out;
}

TEST(SealedText, RoundTrips)
{
    // The rows cover an empty text, one larger than 64 KiB, and one with an embedded NUL, built
    // with an explicit length so the NUL is not cut off.
    const std::string plains[] = { "", "puts hello\n", std::string(70000, 'x'), std::string("a\0b", 3) };
    for (const std::string& plain : plains) {
        std::string text = sealed(plain, "pass word");
        // Sealing adds a fixed 52 bytes whatever the length of the plain text.
        EXPECT_EQ(text.size(), plain.size() + 52);
        // An empty search string would match at position 0 of any text, so for the empty row the
        // check looks for another short byte pattern.
        EXPECT_EQ(text.find(plain.empty() ? "\x01\x02" : plain), std::string::npos) << "plain text visible";
        EXPECT_EQ(open_sealed_text(text, "pass word"), kesta::SealedOk);
        // A successful open replaces the sealed text with the plain text in place.
        EXPECT_EQ(text, plain);
    }
}

TEST(SealedText, SaltAndNonceDifferEachTime) { EXPECT_NE(sealed("same", "key"), sealed("same", "key")); }

TEST(SealedText, WrongPasswordRefused)
{
    std::string text = sealed("puts secret", "right");
    EXPECT_EQ(open_sealed_text(text, "wrong"), kesta::SealedRefused);
    // A refusal empties the string, so no partly opened text is left behind.
    EXPECT_TRUE(text.empty());
    text = sealed("puts secret", "right");
    // An empty password gets its own status, separate from a wrong one, and still empties the
    // text.
    EXPECT_EQ(open_sealed_text(text, ""), kesta::SealedNoPassword);
    EXPECT_TRUE(text.empty());
}

TEST(SealedText, EveryFlippedByteRefused)
{
    const std::string original = sealed("puts {a script}", "pw");
    // Every byte is flipped in turn, header bytes included, not only the encrypted body.
    for (size_t i = 0; i < original.size(); ++i) {
        std::string text = original;
        text[i] = static_cast<char>(text[i] ^ 0x01);
        int status = open_sealed_text(text, "pw");
        // Any status of 30 or more counts as a refusal here, whichever check catches the flipped
        // byte.
        EXPECT_GE(status, 30) << "byte " << i;
        EXPECT_TRUE(text.empty()) << "byte " << i;
    }
}

TEST(SealedText, TruncatedRefused)
{
    const std::string original = sealed("puts {a script}", "pw");
    // The lengths tried are zero, four, 51 (one byte short of the 52-byte sealed form of an empty
    // text), one byte short of the whole, and sixteen bytes short.
    for (size_t length : { size_t(0), size_t(4), size_t(51), original.size() - 1, original.size() - 16 }) {
        std::string text = original.substr(0, length);
        EXPECT_GE(open_sealed_text(text, "pw"), 30) << "length " << length;
        EXPECT_TRUE(text.empty());
    }
}

TEST(SealedText, NotSealedAndOversizedCountRefused)
{
    std::string plain = "puts {not encrypted at all, but long enough to hold a header and a tag}";
    // Ordinary text long enough to hold a header and tag is recognised as not sealed, rather than
    // being tried as a sealed text.
    EXPECT_EQ(open_sealed_text(plain, "pw"), kesta::SealedNotSealed);
    std::string text = sealed("x", "pw");
    text[4] = '\x7f'; // an iteration count that would spin for hours
    EXPECT_EQ(open_sealed_text(text, "pw"), kesta::SealedBadParameters);
}

// A text sealed by an independent implementation of the layout (OpenSSL's AES-256-GCM under
// Nettle's PBKDF2, fixed salt and nonce, 1000 rounds) opens, and one changed byte is refused.
TEST(SealedText, OpensATextSealedElsewhere)
{
    const char* hex = "4b535831000003e801080f161d242b323940474e555c636ac8c5c2bfbcb9b6b3b0adaaa7fc353b2ae9f59f0601b7"
                      "04b22c6f2213637c82a4d7a718f72653a03f435c61ab0a6e7dc976";
    std::string text;
    // Each pair of hex digits becomes one byte; a trailing odd digit would be ignored.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        text += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    std::string changed = text;
    // One bit of byte 40 is flipped in a copy, so the original still opens below.
    changed[40] ^= 1;
    EXPECT_EQ(open_sealed_text(text, "correct horse"), kesta::SealedOk);
    EXPECT_EQ(text, "puts {sealed before}\n");
    EXPECT_EQ(open_sealed_text(changed, "correct horse"), kesta::SealedRefused);
}

TEST(SealedText, SealedScriptNames)
{
    // The extension is matched without regard to case, and only on the final path component; a
    // bare "ksx" does not count.
    EXPECT_TRUE(kesta::is_sealed_script_name("a.ksx"));
    EXPECT_TRUE(kesta::is_sealed_script_name("dir/A.KSX"));
    EXPECT_FALSE(kesta::is_sealed_script_name("a.ksx.tcl"));
    EXPECT_FALSE(kesta::is_sealed_script_name("ksx"));
    EXPECT_FALSE(kesta::is_sealed_script_name(".ksx/a"));
}

} // namespace
