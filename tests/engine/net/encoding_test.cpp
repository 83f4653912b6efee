#include "engine/net/encoding.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct PercentCase {
  std::string plain;
  std::string encoded;
};

class PercentEncodingTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentEncodingTest, EncodesUnreservedKeptAndEverythingElseUpperHex) {
  EXPECT_EQ(PercentEncode(GetParam().plain), GetParam().encoded);
}

TEST_P(PercentEncodingTest, DecodingReversesEncoding) {
  EXPECT_EQ(PercentDecode(GetParam().encoded), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PercentEncodingTest,
    ::testing::Values(PercentCase{"", ""},
                      PercentCase{"AZaz09-._~", "AZaz09-._~"},
                      PercentCase{"a b", "a%20b"},
                      PercentCase{"*", "%2A"},
                      PercentCase{"!'()$", "%21%27%28%29%24"},
                      PercentCase{"a&b=c+d", "a%26b%3Dc%2Bd"},
                      PercentCase{"%", "%25"},
                      PercentCase{"/?#[]@", "%2F%3F%23%5B%5D%40"},
                      PercentCase{"\xC3\xA9", "%C3%A9"},
                      PercentCase{"\xE7\x8C\xAB", "%E7%8C%AB"},
                      PercentCase{std::string("a\0b", 3), "a%00b"},
                      PercentCase{"\n\r\t", "%0A%0D%09"}));

TEST(PercentDecodeTest, AcceptsLowerCaseHexAndKeepsPlus) {
  EXPECT_EQ(PercentDecode("%c3%a9"), "\xC3\xA9");
  EXPECT_EQ(PercentDecode("a+b"), "a+b");
}

TEST(PercentDecodeTest, RejectsBrokenEscapes) {
  for (const char* bad : {"%", "%2", "a%", "%G0", "%0g", "abc%4"}) {
    EXPECT_FALSE(PercentDecode(bad).has_value()) << bad;
  }
}

struct Base64Case {
  std::string plain;
  std::string encoded;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesAsStandardPaddedBase64) {
  EXPECT_EQ(Base64Encode(std::string_view(GetParam().plain)), GetParam().encoded);
}

TEST_P(Base64Test, DecodesBack) {
  const auto decoded = Base64Decode(GetParam().encoded);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), GetParam().plain);
}

// RFC 4648 section 10, plus bytes that use the last two alphabet characters.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Test,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="},
                                           Base64Case{"fo", "Zm8="}, Base64Case{"foo", "Zm9v"},
                                           Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="},
                                           Base64Case{"foobar", "Zm9vYmFy"},
                                           Base64Case{"\xFB\xFF\xBF", "+/+/"}));

TEST(Base64DecodeTest, RejectsMalformedText) {
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Z=g=", "Zm 9v", "====="}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

// A padded last group whose unused bits are set names the same bytes as the canonical
// text; accepting it would let two different texts pass for one value.
TEST(Base64DecodeTest, RejectsNonCanonicalPaddedGroups) {
  for (const char* bad : {"Zh==", "Zv==", "Zm9=", "Zm9vYh==", "Zm9vYmF="}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
  // The canonical neighbours still read.
  for (const char* good : {"Zg==", "Zm8=", "Zm9vYg==", "Zm9vYmE="}) {
    EXPECT_TRUE(Base64Decode(good).has_value()) << good;
  }
}

TEST(HexTest, WritesLowerCaseHex) {
  EXPECT_EQ(ToHex(Bytes{0x00, 0x0f, 0xa5, 0xff}), "000fa5ff");
}

}  // namespace
}  // namespace engine
