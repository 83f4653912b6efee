#include "engine/net/crypto.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

namespace engine::crypto {
namespace {

struct HmacCase {
  std::string key;
  std::string data;
  std::string digestHex;
};

class HmacSha1Test : public ::testing::TestWithParam<HmacCase> {};

TEST_P(HmacSha1Test, MatchesRfc2202) {
  EXPECT_EQ(ToHex(HmacSha1(GetParam().key, GetParam().data)), GetParam().digestHex);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc2202, HmacSha1Test,
    ::testing::Values(
        HmacCase{std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        HmacCase{"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        HmacCase{std::string(20, '\xaa'), std::string(50, '\xdd'),
                 "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        HmacCase{std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
                             "\x11\x12\x13\x14\x15\x16\x17\x18\x19"),
                 std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        HmacCase{std::string(20, '\x0c'), "Test With Truncation",
                 "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        HmacCase{std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
                 "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        HmacCase{std::string(80, '\xaa'),
                 "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
                 "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"}));

TEST(Sha256Test, MatchesKnownDigests) {
  EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ToHex(Sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(RandomBytesTest, FillsTheRequestedCountWithDifferentBytesEachCall) {
  const auto a = RandomBytes(32);
  const auto b = RandomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
}

class AesGcmTest : public ::testing::Test {
 protected:
  AesGcmTest() {
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  AesKey key{};
};

TEST_F(AesGcmTest, RoundTripsTextOfAnyLength) {
  for (const std::string& plain : {std::string(), std::string("secret"), std::string(1000, 'x'),
                                  std::string("\xE7\x8C\xAB\0z", 5)}) {
    const auto sealed = AesGcmEncrypt(key, plain, "context");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->size(), plain.size() + kAesGcmNonceSize + kAesGcmTagSize);
    EXPECT_EQ(AesGcmDecrypt(key, *sealed, "context"), plain);
  }
}

TEST_F(AesGcmTest, UsesAFreshNonceEachTime) {
  EXPECT_NE(AesGcmEncrypt(key, "same"), AesGcmEncrypt(key, "same"));
}

TEST_F(AesGcmTest, DetectsEveryChangedByte) {
  const auto sealed = AesGcmEncrypt(key, "credentials", "aad");
  ASSERT_TRUE(sealed.has_value());
  for (std::size_t i = 0; i < sealed->size(); ++i) {
    Bytes tampered = *sealed;
    tampered[i] ^= 0x01;
    EXPECT_FALSE(AesGcmDecrypt(key, tampered, "aad").has_value()) << "byte " << i;
  }
}

TEST_F(AesGcmTest, RefusesWrongKeyWrongContextAndShortData) {
  const auto sealed = AesGcmEncrypt(key, "credentials", "aad");
  ASSERT_TRUE(sealed.has_value());
  AesKey other = key;
  other[0] ^= 0xff;
  EXPECT_FALSE(AesGcmDecrypt(other, *sealed, "aad").has_value());
  EXPECT_FALSE(AesGcmDecrypt(key, *sealed, "other").has_value());
  Bytes truncated(sealed->begin(), sealed->end() - 1);
  EXPECT_FALSE(AesGcmDecrypt(key, truncated, "aad").has_value());
  EXPECT_FALSE(AesGcmDecrypt(key, Bytes(10), "aad").has_value());
}

TEST(PasswordHashTest, VerifiesTheRightPasswordOnly) {
  const auto stored = HashPassword("hunter2 \xE7\x8C\xAB", kMinPasswordIterations);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->starts_with("pbkdf2-sha256$1000$"));
  EXPECT_EQ(stored->find("hunter2"), std::string::npos);
  EXPECT_TRUE(VerifyPassword("hunter2 \xE7\x8C\xAB", *stored));
  EXPECT_FALSE(VerifyPassword("hunter2", *stored));
  EXPECT_FALSE(VerifyPassword("", *stored));
}

TEST(PasswordHashTest, SaltsEveryHash) {
  EXPECT_NE(HashPassword("same", kMinPasswordIterations), HashPassword("same", kMinPasswordIterations));
}

TEST(PasswordHashTest, MalformedStoredTextVerifiesNothing) {
  const auto stored = HashPassword("pw", kMinPasswordIterations);
  ASSERT_TRUE(stored.has_value());
  const std::string salt_and_hash = stored->substr(std::string("pbkdf2-sha256$1000$").size());
  LogCapture capture;
  for (const std::string& bad : std::vector<std::string>{
           std::string(), std::string("pw"), "md5$1000$" + salt_and_hash,
        "pbkdf2-sha256$1$" + salt_and_hash, "pbkdf2-sha256$99999999999$" + salt_and_hash,
        "pbkdf2-sha256$x$" + salt_and_hash, "pbkdf2-sha256$1000$!!$AAAA",
        "pbkdf2-sha256$1000$" + salt_and_hash + "$extra", *stored + "A"}) {
    EXPECT_FALSE(VerifyPassword("pw", bad)) << bad;
  }
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "malformed"));
}

TEST(PasswordHashTest, RefusesIterationCountsOutOfRange) {
  EXPECT_FALSE(HashPassword("pw", 10).has_value());
  EXPECT_FALSE(HashPassword("pw", kMaxPasswordIterations + 1).has_value());
}

}  // namespace
}  // namespace engine::crypto
