// The hash table's MD5 against the published vectors and against the crypto library's digest for
// every length across the block and padding boundaries.
#include "incw/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

std::string hex(const kesta::Md5Digest& digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (auto byte : digest) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

TEST(Md5, PublishedVectors)
{
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(kesta::md5(c.text)), c.digest) << c.text;
}

TEST(Md5, AgreesWithTheCryptoLibrary)
{
    std::string text;
    for (int length = 0; length <= 300; ++length) {
        unsigned char expected[EVP_MAX_MD_SIZE];
        unsigned int expected_length = 0;
        ASSERT_EQ(EVP_Digest(text.data(), text.size(), expected, &expected_length, EVP_md5(), nullptr), 1);
        ASSERT_EQ(expected_length, 16u);
        kesta::Md5Digest digest = kesta::md5(text);
        EXPECT_EQ(std::string(digest.begin(), digest.end()), std::string(expected, expected + 16)) << length;
        text += static_cast<char>((length * 37 + 11) & 0xff); // every byte value, NULs included
    }
}

} // namespace
