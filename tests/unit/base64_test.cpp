// The one Base64 coder behind base64, binary base64, encrypt/decrypt, the HTTP client's
// credentials and the clipboard.
#include "incw/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct EncodeCase {
    std::string_view bytes;
    std::string_view text;
};
constexpr EncodeCase kEncode[] = {
    { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { std::string_view("\xff\xfe\0", 3), "//4A" },
};

TEST(Base64, EncodesTheStandardVectors)
{
    for (const auto& c : kEncode)
        EXPECT_EQ(kesta::base64_encode(c.bytes), c.text) << c.text;
}

TEST(Base64, LooseDecoderSkipsWhatIsNotADigit)
{
    for (const auto& c : kEncode)
        EXPECT_EQ(kesta::base64_decode_loose(c.text), c.bytes) << c.text;
    EXPECT_EQ(kesta::base64_decode_loose("Zm9v\r\nYm Fy!="), "foobar");
    EXPECT_EQ(kesta::base64_decode_loose("Z"), ""); // six bits make no byte
}

struct GroupCase {
    std::string_view text;
    bool ok;
    std::string_view bytes; // padding still decoded as zero bytes
};
constexpr GroupCase kGroups[] = {
    { "", true, "" },
    { "Zm9v", true, "foo" },
    { "Zg==", true, std::string_view("f\0\0", 3) },
    { "  Zm9v\r\n", true, "foo" }, // blanks before, line ends after
    { "Zm9v---", true, "foo" }, // "-" ends the text
    { "Zm 9v", false, "" }, // a blank inside
    { "Zm9", false, "" }, // not whole groups
    { "Zm9v!", false, "" },
    { "Zm9\x80", false, "" },
    { "Zm9v\n", true, "foo" },
};

TEST(Base64, GroupDecoder)
{
    for (const auto& c : kGroups) {
        std::string out;
        EXPECT_EQ(kesta::base64_decode_groups(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

} // namespace
