// The simulator's own BER codec and SHA-256, checked against fixed byte vectors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Ber.h"
#include "Sha256.h"
#include "SnmpMessage.h"

namespace pdv::sim {
namespace {

// Each int is taken as one byte value, so 0xFF and -1 give the same byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// "%02X " writes three characters plus the terminator, which fits exactly in two[4].
std::string Hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X ", c);
        out += two;
    }
    return out;
}

std::optional<SnmpMessage> Decode(const std::string& bytes) {
    return DecodeSnmpMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The program's own request layout: every binding and the message carry the 0x82 two-byte
// length even where a shorter form would do.
const std::string kProgramGetLocation =
    Bytes({0x30, 0x82, 0x00, 0x28, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63,
           0xA0, 0x1B, 0x02, 0x01, 0x29, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x10, 0x30, 0x82,
           0x00, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x06, 0x00, 0x05, 0x00});

// The decoder must accept the two-byte 0x82 length form even where a one-byte length would do.
TEST(SnmpCodec, ReadsTheProgramsRequestWithLongLengthForms) {
    auto message = Decode(kProgramGetLocation);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->version, 0);
    EXPECT_EQ(message->community, "public");
    EXPECT_EQ(message->pduType, kPduGet);
    EXPECT_EQ(message->requestId, 41);
    ASSERT_EQ(message->varBinds.size(), 1u);
    EXPECT_EQ(OidText(message->varBinds[0].name), "1.3.6.1.2.1.1.6.0");
    EXPECT_EQ(message->varBinds[0].value.tag, kTagNull);
}

TEST(SnmpCodec, RefusesMalformedDatagrams) {
    struct Case {
        const char* title;
        std::string bytes;
    };
    // A single byte after a complete message is enough for refusal: the decoder takes the datagram
    // only if the message fills it exactly.
    std::string trailing = kProgramGetLocation + Bytes({0x00});
    std::string cut = kProgramGetLocation.substr(0, kProgramGetLocation.size() - 1);
    std::string indefinite = kProgramGetLocation;
    // Index 1 is the outer length octet; in BER, 0x80 there means indefinite length.
    indefinite[1] = static_cast<char>(0x80);
    std::string fiveOctetLength =
        Bytes({0x30, 0x85, 0, 0, 0, 0, 0x28}) + kProgramGetLocation.substr(4);
    std::string bindingTooLong = kProgramGetLocation;
    bindingTooLong[31] = 0x0D;  // one more than its list holds
    std::string highTag = kProgramGetLocation;
    // A tag whose low five bits are all set uses the high tag number form.
    highTag[0] = 0x3F;
    std::string nameNotOid = kProgramGetLocation;
    nameNotOid[32] = 0x04;
    std::string integerFiveOctets =
        Bytes({0x30, 0x2C, 0x02, 0x05, 0, 0, 0, 0, 0}) + kProgramGetLocation.substr(7);
    // The outer length is patched to match the new size, so the only fault left is the five-octet
    // integer.
    integerFiveOctets[1] = static_cast<char>(integerFiveOctets.size() - 2);
    const std::vector<Case> cases{
        {"empty", ""},
        {"trailing byte after the message", trailing},
        {"last byte missing", cut},
        {"indefinite length", indefinite},
        {"length of five octets", fiveOctetLength},
        {"binding longer than its list", bindingTooLong},
        {"high tag number form", highTag},
        {"binding name not an OID", nameNotOid},
        {"version INTEGER of five octets", integerFiveOctets},
        {"trap layout",
         Bytes({0x30, 0x0B, 0x02, 0x01, 0x00, 0x04, 0x00, 0xA4, 0x04, 0x06, 0x02, 0x2B, 0x06})},
        {"sequence claiming four gigabytes", Bytes({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xF0, 0x02})},
    };
    for (const auto& c : cases) EXPECT_FALSE(Decode(c.bytes)) << c.title << ": " << Hex(c.bytes);
}

// BER integers are minimal two's complement. 128 needs a leading 0x00, because 0x80 alone reads as
// -128. -129 is FF 7F, because 0x7F alone reads as +127.
TEST(SnmpCodec, EncodesIntegersInTheShortestForm) {
    struct Case {
        int32_t value;
        std::string content;
    };
    const std::vector<Case> cases{
        {0, Bytes({0x00})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x00, 0x80})},
        {-1, Bytes({0xFF})},
        {-128, Bytes({0x80})},
        {-129, Bytes({0xFF, 0x7F})},
        {32767, Bytes({0x7F, 0xFF})},
        {INT32_MAX, Bytes({0x7F, 0xFF, 0xFF, 0xFF})},
        {INT32_MIN, Bytes({0x80, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        // The expected bytes are tag 0x02, the content length, then the content.
        const std::string expected = Bytes({0x02, static_cast<int>(c.content.size())}) + c.content;
        const std::string got = EncodeInteger(c.value);
        EXPECT_EQ(got, expected) << c.value << ": got " << Hex(got) << " expected "
                                 << Hex(expected);
        // Decoding the encoder's own output checks the round trip for each value.
        BerReader reader(reinterpret_cast<const uint8_t*>(got.data()), got.size());
        auto element = reader.Next();
        ASSERT_TRUE(element);
        EXPECT_EQ(DecodeInteger(*element), c.value);
    }
}

// Gauge values are unsigned, so a set top bit needs a leading 0x00 to keep the value from reading
// as negative. 40000 is 0x9C40, so its content is 00 9C 40, and UINT32_MAX takes five octets.
TEST(SnmpCodec, EncodesUnsignedValuesWithALeadingZeroWhenTheTopBitIsSet) {
    struct Case {
        uint32_t value;
        std::string content;
    };
    const std::vector<Case> cases{
        {0, Bytes({0x00})},
        {0x7F, Bytes({0x7F})},
        {0x80, Bytes({0x00, 0x80})},
        {40000, Bytes({0x00, 0x9C, 0x40})},
        {0x80000000u, Bytes({0x00, 0x80, 0x00, 0x00, 0x00})},
        {UINT32_MAX, Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        const std::string got = EncodeUnsigned(kTagGauge, c.value);
        // substr(2) skips the tag and the single length octet.
        EXPECT_EQ(got.substr(2), c.content) << c.value << ": got " << Hex(got);
        BerReader reader(reinterpret_cast<const uint8_t*>(got.data()), got.size());
        auto element = reader.Next();
        ASSERT_TRUE(element);
        EXPECT_EQ(DecodeUnsigned(*element), c.value);
    }
}

// Each subidentifier is written in 7-bit groups, with 0x80 set on every group but the last. 405 =
// 3·128 + 21 gives 0x83 0x15, and 258 = 2·128 + 2 gives 0x82 0x02.
TEST(SnmpCodec, EncodesSubidentifiersInBase128) {
    struct Case {
        uint32_t subidentifier;
        std::string encoded;
    };
    const std::vector<Case> cases{
        {127, Bytes({0x7F})},         {128, Bytes({0x81, 0x00})},
        {405, Bytes({0x83, 0x15})},   {258, Bytes({0x82, 0x02})},
        {16383, Bytes({0xFF, 0x7F})}, {UINT32_MAX, Bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& c : cases) {
        // The first two arcs share one byte, 40·1 + 3 = 43 = 0x2B, hence the length of encoded
        // plus one.
        const Oid oid{1, 3, c.subidentifier};
        const std::string got = EncodeOid(oid);
        EXPECT_EQ(got, Bytes({0x06, static_cast<int>(c.encoded.size() + 1), 0x2B}) + c.encoded)
            << c.subidentifier << ": got " << Hex(got);
        BerReader reader(reinterpret_cast<const uint8_t*>(got.data()), got.size());
        auto element = reader.Next();
        ASSERT_TRUE(element);
        EXPECT_EQ(DecodeOid(*element), oid);
    }
}

// 0x86 sets the continuation bit with nothing after it; a leading 0x80 group is padding. In the
// last case, 0x2B counts as two arcs, so 127 more bytes make 129.
TEST(SnmpCodec, RefusesBrokenObjectIdentifiers) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"last subidentifier unfinished", Bytes({0x2B, 0x86})},
        {"subidentifier above 32 bits", Bytes({0x2B, 0x90, 0x80, 0x80, 0x80, 0x00})},
        {"padded subidentifier", Bytes({0x2B, 0x80, 0x01})},
        {"129 subidentifiers", Bytes({0x2B}) + std::string(127, '\x01')},
    };
    for (const auto& [title, content] : cases) {
        // The element is built by hand, so only DecodeOid is exercised and not the reader.
        BerElement element{kTagOid, reinterpret_cast<const uint8_t*>(content.data()),
                           content.size()};
        EXPECT_FALSE(DecodeOid(element)) << title;
    }
}

// The bindings cover string, OID, time ticks above INT32_MAX, address, negative integer and an
// empty value. pduType is never set here, yet the check below expects kPduResponse back.
TEST(SnmpCodec, AnswerRoundTripsThroughEncodeAndDecode) {
    SnmpMessage message;
    message.community = "secret";
    message.requestId = -12345;
    message.errorStatus = kNoSuchName;
    message.errorIndex = 2;
    message.varBinds = {
        {{1, 3, 6, 1, 2, 1, 1, 6, 0}, {kTagOctetString, 0, std::string(300, 'L'), {}}},
        {{1, 3, 6, 1, 2, 1, 1, 2, 0}, {kTagOid, 0, {}, {1, 3, 6, 1, 4, 1, 258, 405}}},
        {{1, 3, 6, 1, 2, 1, 1, 3, 0}, {kTagTimeTicks, 4000000000u, {}, {}}},
        {{1, 3, 6, 1, 2, 1, 4, 20, 1, 1, 10, 0, 0, 1},
         {kTagIpAddress, 0, std::string("\x0A\x00\x00\x01", 4), {}}},
        {{1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 5, 1}, {kTagInteger, -7, {}, {}}},
        {{1, 3, 6, 1, 2, 1, 1, 9, 0}, {}},
    };
    const std::string bytes = EncodeSnmpMessage(message);
    // Past 255 bytes of content the message header needs the 0x82 form.
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x82);
    auto decoded = Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->community, message.community);
    EXPECT_EQ(decoded->pduType, kPduResponse);
    EXPECT_EQ(decoded->requestId, message.requestId);
    EXPECT_EQ(decoded->errorStatus, message.errorStatus);
    EXPECT_EQ(decoded->errorIndex, message.errorIndex);
    ASSERT_EQ(decoded->varBinds.size(), message.varBinds.size());
    for (std::size_t i = 0; i < message.varBinds.size(); ++i) {
        EXPECT_EQ(decoded->varBinds[i].name, message.varBinds[i].name) << i;
        EXPECT_EQ(decoded->varBinds[i].value, message.varBinds[i].value) << i;
    }
}

// Six fixed inputs with their expected digests; the million-byte input runs through many blocks.
TEST(Sha256, MatchesTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 56 bytes: the length field just fits, or needs a block of its own.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    };
    // Compares the lowercase hex digest against each vector and reports the input length on a
    // mismatch.
    for (const auto& [input, digest] : cases)
        EXPECT_EQ(Sha256::Hex(reinterpret_cast<const uint8_t*>(input.data()), input.size()), digest)
            << input.size() << " bytes";
}

}  // namespace
}  // namespace pdv::sim
