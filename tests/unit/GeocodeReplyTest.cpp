// The address taken from geocoding replies and the request URL.
#include <gtest/gtest.h>

#include <string>

#include "store/GeocodeReply.h"

namespace ml {
namespace {

// The shape of a real reply: a plus code first, then results best first.
std::string Reply(const std::string& firstAddress, const std::string& status = "OK") {
    return R"({
   "plus_code" : { "compound_code" : "H2QJ+6W 대한민국 서울특별시", "global_code" : "8Q98H2QJ+6W" },
   "results" : [
      {
         "address_components" : [
            { "long_name" : "110", "short_name" : "110", "types" : [ "premise" ] },
            { "long_name" : "세종대로", "short_name" : "세종대로", "types" : [ "political", "sublocality_level_4" ] }
         ],
         "formatted_address" : ")" + firstAddress + R"(",
         "geometry" : { "location" : { "lat" : 37.5662952, "lng" : 126.9779451 }, "location_type" : "ROOFTOP" },
         "place_id" : "ChIJzWXFYYuifDUR64Pq5LTtioU",
         "types" : [ "street_address" ]
      },
      {
         "formatted_address" : "대한민국 서울특별시 중구",
         "types" : [ "political" ]
      }
   ],
   "status" : ")" + status + R"("
})";
}

TEST(GeocodeReplyTest, TakesTheFirstResultsAddressWhole) {
    EXPECT_EQ(ExtractFormattedAddress(Reply("대한민국 서울특별시 중구 세종대로 110")),
              "대한민국 서울특별시 중구 세종대로 110");
    // Commas, dots and colons are part of an address, not the end of it.
    EXPECT_EQ(ExtractFormattedAddress(Reply("110 Sejong-daero, Jung-gu, Seoul, South Korea")),
              "110 Sejong-daero, Jung-gu, Seoul, South Korea");
    EXPECT_EQ(ExtractFormattedAddress(Reply("St. James's Pl., London SW1A 1NP: Gate 2")),
              "St. James's Pl., London SW1A 1NP: Gate 2");
}

TEST(GeocodeReplyTest, DecodesJsonEscapes) {
    EXPECT_EQ(ExtractFormattedAddress(Reply(R"(Caf\u00e9 \"Blue\", 1 Rue A\/B)")),
              "Café \"Blue\", 1 Rue A/B");
    EXPECT_EQ(ExtractFormattedAddress(Reply(R"(\uc11c\uc6b8)")), "서울");
}

TEST(GeocodeReplyTest, ControlCharactersBecomeBlanksSoTheAddressStaysOneLine) {
    EXPECT_EQ(ExtractFormattedAddress(Reply(R"(Line one\r\nLine\ttwo)")), "Line one  Line two");
}

TEST(GeocodeReplyTest, RepliesWithoutAnAddressGiveNoData) {
    EXPECT_EQ(ExtractFormattedAddress(""), "No Data");
    EXPECT_EQ(ExtractFormattedAddress("{}"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":[],"status":"ZERO_RESULTS"})"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(
                  R"({"error_message":"The provided API key is invalid.","results":[],"status":"REQUEST_DENIED"})"),
              "No Data");
    EXPECT_EQ(ExtractFormattedAddress("<html><body>502 Bad Gateway</body></html>"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(Reply("")), "No Data");
}

TEST(GeocodeReplyTest, OnlyTheFirstResultsOwnMemberCounts) {
    // The key alone, outside the results or nested deeper, is not an address.
    EXPECT_EQ(ExtractFormattedAddress(R"({"formatted_address":"Top level","results":[]})"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(
                  R"({"results":[{"geometry":{"formatted_address":"Nested"}},{"formatted_address":"Second"}]})"),
              "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":[{"my_formatted_address_x":"Near miss"}]})"),
              "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":["formatted_address", {"formatted_address":"B"}]})"),
              "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":[{"formatted_address":17}]})"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":{"formatted_address":"Not a list"}})"), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(R"([{"results":[{"formatted_address":"Root list"}]}])"), "No Data");
    // A nested "results" member is not the reply's list of results.
    EXPECT_EQ(ExtractFormattedAddress(
                  R"({"meta":{"results":[{"formatted_address":"Inner"}]},"results":[{"formatted_address":"Outer"}]})"),
              "Outer");
}

TEST(GeocodeReplyTest, StatusTextIsIgnored) {
    EXPECT_EQ(ExtractFormattedAddress(Reply("Seoul", "OVER_QUERY_LIMIT")), "Seoul");
}

TEST(GeocodeReplyTest, CutReplyStillGivesAnAddressThatArrivedComplete) {
    const std::string full = Reply("대한민국 서울특별시 중구 세종대로 110");
    const std::size_t after = full.find("\"geometry\"");
    ASSERT_NE(after, std::string::npos);
    EXPECT_EQ(ExtractFormattedAddress(std::string_view(full).substr(0, after)),
              "대한민국 서울특별시 중구 세종대로 110");
    // Cut inside the address (here inside a multi-byte character): no address.
    const std::size_t inside = full.find("세종대로 110") + 4;
    EXPECT_EQ(ExtractFormattedAddress(std::string_view(full).substr(0, inside)), "No Data");
    // Every cut before the address ends gives "No Data", never a piece of it.
    const std::size_t end = full.find("110\",\n") + 4;
    for (std::size_t n = 0; n < end; ++n) {
        ASSERT_EQ(ExtractFormattedAddress(std::string_view(full).substr(0, n)), "No Data") << n;
    }
}

TEST(GeocodeReplyTest, GarbageAfterTheFirstAddressDoesNotMatter) {
    EXPECT_EQ(ExtractFormattedAddress(R"({"results":[{"formatted_address":"A, B"}]}}}]]garbage)"),
              "A, B");
    EXPECT_EQ(ExtractFormattedAddress(std::string(R"({"results":[{"formatted_address":"A"},)") +
                                      std::string(100000, '[')),
              "A");
}

TEST(GeocodeReplyTest, DeepNestingAndEmbeddedNulAreHarmless) {
    EXPECT_EQ(ExtractFormattedAddress(std::string(200000, '[') + std::string(200000, ']')), "No Data");
    EXPECT_EQ(ExtractFormattedAddress(std::string(R"({"results":[{"formatted_address":"A)") +
                                      std::string(1, '\0') + R"(B"}]})"),
              "No Data");
}

TEST(GeocodeReplyTest, InvalidUtf8InTheAddressGivesNoData) {
    EXPECT_EQ(ExtractFormattedAddress("{\"results\":[{\"formatted_address\":\"\xC0\xAF\"}]}"), "No Data");
}

TEST(GeocodeUrlTest, RequestHasTheFixedPathQueryOrderAndLanguage) {
    EXPECT_EQ(BuildGeocodeUrl("https://maps.googleapis.com", "AIzaSyA-key_0123456789abcdefghijklmnopq",
                              37.5, 127.25),
              "https://maps.googleapis.com/maps/api/geocode/json?latlng=37.500000,127.250000"
              "&&key=AIzaSyA-key_0123456789abcdefghijklmnopq&language=ko");
}

TEST(GeocodeUrlTest, SignsAndSixDecimals) {
    EXPECT_EQ(BuildGeocodeUrl("http://127.0.0.1:8080", "K", -33.86882, 151.20929),
              "http://127.0.0.1:8080/maps/api/geocode/json?latlng=-33.868820,151.209290&&key=K&language=ko");
    EXPECT_EQ(BuildGeocodeUrl("http://h", "K", 37.1234567, -0.0000004),
              "http://h/maps/api/geocode/json?latlng=37.123457,-0.000000&&key=K&language=ko");
}

TEST(GeocodeUrlTest, TrailingSlashOfTheBaseIsDropped) {
    EXPECT_EQ(BuildGeocodeUrl("http://h//", "K", 0, 0),
              "http://h/maps/api/geocode/json?latlng=0.000000,0.000000&&key=K&language=ko");
}

TEST(GeocodeUrlTest, KeyCannotAlterTheQuery) {
    EXPECT_EQ(BuildGeocodeUrl("http://h", "a&language=en#x y", 0, 0),
              "http://h/maps/api/geocode/json?latlng=0.000000,0.000000"
              "&&key=a%26language%3Den%23x%20y&language=ko");
}

TEST(RedactSecretTest, EveryOccurrenceIsReplaced) {
    EXPECT_EQ(RedactSecret("key=SECRET&x=SECRETSECRET", "SECRET"), "key=<key>&x=<key><key>");
    EXPECT_EQ(RedactSecret("nothing here", ""), "nothing here");
    EXPECT_EQ(RedactSecret("kkk", "kk"), "<key>k");
}

}  // namespace
}  // namespace ml
