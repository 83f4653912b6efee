// OAuth 1.0a signing: the published worked example, the encoding, the address form, the
// nonce and time stamp, and the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "social/signature.h"

namespace {

using Ovrix::Twitter::DuplicateParameterError;
using Ovrix::Twitter::ParameterMap;
using Ovrix::Twitter::Signature;

// A signer whose nonce and time stamp are fixed, as in the published example.
class FixedSignature final : public Signature {
 public:
  FixedSignature(std::string nonce, std::string timestamp) : nonce_(std::move(nonce)), timestamp_(std::move(timestamp)) {}
  std::string GenerateNonce() override { return nonce_; }
  std::string GenerateTimeStamp() override { return timestamp_; }

 private:
  std::string nonce_, timestamp_;
};

constexpr const char* kConsumerKey = "xvz1evFS4wEEPTGEFPHBog";
constexpr const char* kConsumerSecret = "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw";
constexpr const char* kToken = "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb";
constexpr const char* kTokenSecret = "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE";

// The "Authorizing a request" example was published for the /1/ address; the signing
// page later showed the same request on /1.1/.
TEST(SignatureWorkedExample, ReproducesBaseStringKeyAndSignature) {
  struct Case {
    const char* version;
    const char* signature;
  };
  for (const Case& c : {Case{"1", "tnnArxj06cWHq44gCs1OSKk/jLY="}, Case{"1.1", "hCtSmYh+iHYCEqBWrE7C7hYmtUk="}}) {
    SCOPED_TRACE(c.version);
    FixedSignature signer("kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", "1318622958");
    ParameterMap params{{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}, {"include_entities", "true"}};
    const std::string url = std::string("https://api.twitter.com/") + c.version + "/statuses/update.json";
    std::string header =
        signer.GetHeaderWithAccessToken("POST", url, kConsumerKey, kConsumerSecret, kToken, kTokenSecret, params);

    EXPECT_EQ(signer.BaseString("POST", url, params),
              std::string("POST&https%3A%2F%2Fapi.twitter.com%2F") + (c.version[1] ? "1.1" : "1") +
                  "%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26"
                  "oauth_consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg%26"
                  "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26oauth_token%3D370773112-"
                  "GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb%26oauth_version%3D1.0%26status%3DHello%2520Ladies%2520%252B%"
                  "2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521");
    EXPECT_EQ(signer.SigningKey(params),
              "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw&LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE");
    ASSERT_NE(params.Find("oauth_signature"), nullptr);
    EXPECT_EQ(*params.Find("oauth_signature"), c.signature);

    // Realm first, the included entries by name, the signature last; no blank, no secret.
    EXPECT_EQ(header,
              "OAuth realm=\"Twitter API\",oauth_consumer_key=\"xvz1evFS4wEEPTGEFPHBog\","
              "oauth_nonce=\"kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg\",oauth_signature_method=\"HMAC-SHA1\","
              "oauth_timestamp=\"1318622958\",oauth_token=\"370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb\","
              "oauth_version=\"1.0\",oauth_signature=\"" +
                  signer.UrlEncode(c.signature) + "\"");
    EXPECT_EQ(header.find(kConsumerSecret), std::string::npos);
    EXPECT_EQ(header.find(kTokenSecret), std::string::npos);
    EXPECT_EQ(header.find("secret"), std::string::npos);
  }
}

TEST(SignatureWorkedExample, CallersMapKeepsNineAddedEntriesAndRefusesARepeat) {
  FixedSignature signer("1E208", "1");
  ParameterMap params{{"media_data", "AAAA"}};
  signer.GetHeaderWithAccessToken("POST", "https://upload.example/1.1/media/upload.json", "ck", "cs", "t", "ts",
                                  params);
  EXPECT_EQ(params.size(), 1u + 9u);

  for (const char* taken : {"oauth_version", "oauth_token", "oauth_token_secret", "oauth_signature"}) {
    FixedSignature again("1E208", "1");
    ParameterMap clash{{taken, "x"}};
    EXPECT_THROW(again.GetHeaderWithAccessToken("POST", "https://a.example/", "ck", "cs", "t", "ts", clash),
                 DuplicateParameterError)
        << taken;
  }
}

TEST(SignatureEncoding, PercentEncodesAsRfc5849Wants) {
  Signature s;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {" ", "%20"},
      {"~", "~"},
      {"*", "%2A"},
      {"é", "%C3%A9"},
      {"AZaz09-._", "AZaz09-._"},
      {"(a)$!'", "%28a%29%24%21%27"},
      {"+/=&%", "%2B%2F%3D%26%25"},
      {"😀", "%F0%9F%98%80"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(s.UrlEncode(plain), encoded) << plain;
}

TEST(SignatureEncoding, ParameterStringKeepsEmptyValuesAndEncodesTwice) {
  Signature s;
  EXPECT_EQ(s.UrlEncode(std::vector<ParameterMap::Entry>{{"b", ""}, {"a", "x y"}}), "a%3Dx%2520y%26b%3D");
}

TEST(SignatureEncoding, UploadBaseStringIsTheSameSortedPlainOrEncoded) {
  // The pairs are sorted by their encoded form, as the RFC says; for the upload's names
  // (letters and "_" only) that order is the order of the plain names as well.
  FixedSignature signer("7FFFFFFE", "1700000000");
  ParameterMap params{{"media_data", "/9j/4AAQSkZJRg+ABAQ=="}};
  signer.AddDefaultOAuthParams(params, "ck", "cs");
  params.Add("oauth_token", "tok");
  params.Add("oauth_token_secret", "tsec");

  std::vector<ParameterMap::Entry> plain;
  for (const auto& e : params) {
    if (e.first != "oauth_consumer_secret" && e.first != "oauth_token_secret") plain.push_back(e);
  }
  std::sort(plain.begin(), plain.end());
  std::string joined;
  for (const auto& [name, value] : plain) {
    joined += (joined.empty() ? "" : "&") + signer.UrlEncode(name) + "=" + signer.UrlEncode(value);
  }
  const std::string url = "https://upload.example/1.1/media/upload.json";
  const std::string expected = "POST&" + signer.UrlEncode(url) + "&" + signer.UrlEncode(joined);
  const std::string base = signer.BaseString("POST", url, params);
  EXPECT_EQ(base, expected);
  EXPECT_EQ(plain.front().first, "media_data");
  EXPECT_EQ(base.find("consumer_secret"), std::string::npos);
  EXPECT_EQ(base.find("tsec"), std::string::npos);
  EXPECT_EQ(signer.SigningKey(params), "cs&tsec");
}

TEST(SignatureEncoding, KeyEndsWithAmpersandWithoutATokenSecret) {
  Signature s;
  EXPECT_EQ(s.SigningKey(ParameterMap{{"oauth_consumer_secret", "a b"}}), "a%20b&");
}

TEST(SignatureAddress, NormalisesSchemeHostPortAndDropsQuery) {
  Signature s;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://API.Example.com:443/1.1/media/upload.json", "https://api.example.com/1.1/media/upload.json"},
      {"https://api.example.com:8443/1.1/media/upload.json", "https://api.example.com:8443/1.1/media/upload.json"},
      {"HTTP://api.example.com:80/a", "http://api.example.com/a"},
      {"http://127.0.0.1:47310/1.1/media/upload.json", "http://127.0.0.1:47310/1.1/media/upload.json"},
      {"http://api.example.com:443/a", "http://api.example.com:443/a"},
      {"https://api.example.com/a/b?x=1&y=2#frag", "https://api.example.com/a/b"},
      {"https://api.example.com", "https://api.example.com/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(s.NormalizeUrl(in), out) << in;
  for (const char* bad : {"/1.1/media/upload.json", "api.example.com/a", "https://:443/a", "https://h:99999/",
                          "https://h:8x/"}) {
    EXPECT_THROW(s.NormalizeUrl(bad), std::invalid_argument) << bad;
  }
  FixedSignature signer("1E208", "1");
  ParameterMap params;
  EXPECT_THROW(signer.GetHeaderWithAccessToken("POST", "not an address", "ck", "cs", "t", "ts", params),
               std::invalid_argument);
}

TEST(SignatureNonce, StaysInRangeAsUpperCaseHexAndDoesNotRepeat) {
  EXPECT_EQ(Signature::NonceText(Signature::kNonceMin), "1E208");
  EXPECT_EQ(Signature::NonceText(Signature::kNonceEnd - 1), "7FFFFFFE");
  EXPECT_EQ(Signature::NonceText(0xABCDEF), "ABCDEF");

  Signature s;
  std::set<std::string> seen;
  for (int i = 0; i < 20000; ++i) {
    std::string nonce = s.GenerateNonce();
    ASSERT_GE(nonce.size(), 5u);
    ASSERT_LE(nonce.size(), 8u);
    ASSERT_NE(nonce.front(), '0');
    ASSERT_TRUE(std::all_of(nonce.begin(), nonce.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }))
        << nonce;
    long long value = std::stoll(nonce, nullptr, 16);
    ASSERT_GE(value, Signature::kNonceMin);
    ASSERT_LT(value, Signature::kNonceEnd);
    seen.insert(nonce);
  }
  // Drawn back to back within one clock tick; a generator seeded per call from the clock
  // gives the same nonce again and again here.
  EXPECT_GT(seen.size(), 19990u);
}

TEST(SignatureTimeStamp, RoundsToTheNearestSecondWithHalvesToEven) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1700000000.5, "1700000000"}, {1700000001.5, "1700000002"}, {1700000000.4999, "1700000000"},
      {1700000000.5001, "1700000001"}, {0.5, "0"}, {1.5, "2"}, {2.5, "2"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Signature::TimeStampOf(seconds), text) << seconds;

  using namespace std::chrono;
  Signature s;
  engine::Clock::SetFixed(engine::TimePoint(milliseconds(3'500)));
  EXPECT_EQ(s.GenerateTimeStamp(), "4");
  engine::Clock::SetFixed(engine::TimePoint(milliseconds(1'318'622'958'500)));
  EXPECT_EQ(s.GenerateTimeStamp(), "1318622958");
  engine::Clock::Set(nullptr);
}

}  // namespace
