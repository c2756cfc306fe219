/*
 * Pins the SNMP request encoder to exact bytes and checks four more things: its refusals, that it
 * leaves the buffer alone, a decode–convert–re-encode round trip, and the per-thread request-id
 * sequence. Each case is a RequestSpec of BindingSpecs. Build turns it into a real PDU, which goes
 * to EncodeSnmpMessage with a request-id. Expected bytes come either from literal hex or from the
 * Fixed, Message and LocationWith helpers, which rebuild the layout by hand. The EncodeCases table
 * feeds both the byte-for-byte test and the round-trip test, so a case added there is checked both
 * ways.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "discovery/snmp/SnmpBytes.h"
#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"
#include "discovery/snmp/SnmpPdu.h"
#include "support/HexDump.h"

namespace pdv {
namespace {

using test::Bytes;
using test::Cat;
using test::FromHex;
using test::HexDump;
using test::Str;
using test::Tlv;

// Describes one binding to build. Type picks which of Raw, Number or OidValue Build reads. Type 0
// with nothing else set is a bare name, which the encoder writes with a NULL value (05 00).
struct BindingSpec {
    std::string Oid;
    uint8_t Type = 0;
    Bytes Raw;            // octets, IpAddress
    uint32_t Number = 0;  // numeric types
    std::vector<uint32_t> OidValue;
};

struct RequestSpec {
    uint8_t PduType = kSnmpGetRequest;
    std::string Community = "public";
    std::vector<BindingSpec> Bindings;
};

// Allocates one PDU with as many bindings as the spec lists and fills them in order, so binding i
// of the spec lands in VarBinds[i]. Only request[0] is used by the callers.
SnmpPduArray Build(const RequestSpec& wanted) {
    SnmpPduArray array = SnmpAllocPdus(1, wanted.Bindings.size());
    SnmpPdu& pdu = array[0];
    pdu.PduType = wanted.PduType;
    pdu.Community = wanted.Community;
    for (std::size_t i = 0; i < wanted.Bindings.size(); ++i) {
        const BindingSpec& b = wanted.Bindings[i];
        SnmpVarBind& slot = pdu.VarBinds[i];
        slot.Oid = b.Oid;
        switch (b.Type) {
            case kSnmpInteger:
            case kSnmpCounter:
            case kSnmpGauge:
            case kSnmpTimeTicks:
                slot.SetNumber(b.Type, b.Number);
                break;
            // An OID value is handed over as the raw in-memory bytes of the uint32 array, four
            // octets per subidentifier, so {1, 3, 6} becomes 12 octets. The round-trip test relies
            // on this four-per-number size when it spots one-number OIDs.
            case kSnmpObjectId: {
                Bytes raw(b.OidValue.size() * 4);
                std::memcpy(raw.data(), b.OidValue.data(), raw.size());
                slot.SetOctets(kSnmpObjectId, raw);
                break;
            }
            // Every other type, including 0 and ones the encoder does not send, goes through
            // SetOctets unchanged, so the refusal tests can reach the encoder with them.
            default:
                slot.SetOctets(b.Type, b.Raw);
        }
    }
    return array;
}

// The layout written by hand: message and binding headers always in the 0x82 form, every other
// length in its shortest form.
Bytes Fixed(uint8_t tag, const Bytes& content) {
    // Example: 12 content bytes under tag 0x30 give 30 82 00 0C and then the content. The two
    // length bytes are big-endian.
    return Cat({Bytes{tag, 0x82, static_cast<uint8_t>(content.size() >> 8),
                      static_cast<uint8_t>(content.size())},
                content});
}
// Lays out version 0, community "public", then the PDU. The PDU holds the given request-id
// element, error-status 0, error-index 0 and the binding list, whose own header Tlv writes in
// shortest form.
Bytes Message(uint8_t pduType, const Bytes& id, const Bytes& bindings) {
    const Bytes zero = Tlv(0x02, {0x00});
    return Fixed(0x30, Cat({zero, Tlv(0x04, Str("public")),
                            Tlv(pduType, Cat({id, zero, zero, Tlv(0x30, bindings)}))}));
}
const Bytes kLocationName = Tlv(0x06, FromHex("2B 06 01 02 01 01 06 00"));
// One GetRequest for sysLocation with the given value element, request-id 41.
Bytes LocationWith(const Bytes& value) {
    return Message(0xA0, Tlv(0x02, {41}), Fixed(0x30, Cat({kLocationName, value})));
}

struct EncodeCase {
    const char* Title;
    RequestSpec Request;
    int32_t RequestId;
    Bytes Expected;
};

// A binding of type 0: only the name is meant, and the expected bytes give it a NULL value.
BindingSpec Name(std::string oid) {
    return {std::move(oid), 0, {}, 0, {}};
}
BindingSpec Location(uint8_t type, uint32_t number) {
    return {"1.3.6.1.2.1.1.6.0", type, {}, number, {}};
}
BindingSpec LocationOctets(uint8_t type, Bytes raw) {
    return {"1.3.6.1.2.1.1.6.0", type, std::move(raw), 0, {}};
}
BindingSpec LocationOid(std::vector<uint32_t> oid) {
    return {"1.3.6.1.2.1.1.6.0", kSnmpObjectId, {}, 0, std::move(oid)};
}
RequestSpec One(BindingSpec b) {
    return {kSnmpGetRequest, "public", {std::move(b)}};
}

// Length worked numbers for the last three cases. One binding with a 48-byte string is 4 + 10 + 50
// = 64 bytes, and one with 47 bytes is 63, so the list holds 127. Two with 48 bytes hold 128. A
// 150-byte string takes 04 81 96, giving 167 per binding and 334 (0x14E) for the list.
std::vector<EncodeCase> EncodeCases() {
    const Bytes filler48(48, 'x'), filler47(47, 'x'), filler150(150, 'x');
    // In the hex, 1.3 packs into 2B (40 × 1 + 3), and 405 = 3 × 128 + 21 becomes 83 15. INTEGER
    // 128 and Gauge 128 need a leading 00 so the top bit does not read as a sign. For the same
    // reason, unsigned values with the top bit set take five bytes.
    return {
        {"worked example: GetRequest sysLocation, id 41", One(Name("1.3.6.1.2.1.1.6.0")), 41,
         FromHex("30 82 00 28 02 01 00 04 06 70 75 62 6C 69 63 A0 1B 02 01 29 02 01 00 02 01 00"
                 "30 10 30 82 00 0C 06 08 2B 06 01 02 01 01 06 00 05 00")},
        {"discovery GetNext of two bindings, in order inside one list",
         {kSnmpGetNextRequest, "public", {Name("1.3.6.1.2.1.25.3.2.1.3"), Name("1.3.6.1.2.1.43")}},
         41,
         FromHex("30 82 00 38 02 01 00 04 06 70 75 62 6C 69 63 A1 2B 02 01 29 02 01 00 02 01 00"
                 "30 20 30 82 00 0E 06 0A 2B 06 01 02 01 19 03 02 01 03 05 00"
                 "30 82 00 0A 06 06 2B 06 01 02 01 2B 05 00")},
        {"subidentifiers 127, 128, 405, 258", One(Name("1.3.127.128.405.258")), 41,
         FromHex("30 82 00 28 02 01 00 04 06 70 75 62 6C 69 63 A0 1B 02 01 29 02 01 00 02 01 00"
                 "30 10 30 82 00 0C 06 08 2B 7F 81 00 83 15 82 02 05 00")},
        {"request-id of two bytes", One(Name("1.3.6.1.2.1.1.6.0")), 300,
         Message(0xA0, FromHex("02 02 01 2C"),
                 Fixed(0x30, Cat({kLocationName, FromHex("05 00")})))},
        {"request-id 32767", One(Name("1.3.6.1.2.1.1.6.0")), 32767,
         Message(0xA0, FromHex("02 02 7F FF"),
                 Fixed(0x30, Cat({kLocationName, FromHex("05 00")})))},
        {"explicit NULL type", One(Location(kSnmpNull, 0)), 41, LocationWith(FromHex("05 00"))},
        {"INTEGER 0", One(Location(kSnmpInteger, 0)), 41, LocationWith(FromHex("02 01 00"))},
        {"INTEGER 127", One(Location(kSnmpInteger, 127)), 41, LocationWith(FromHex("02 01 7F"))},
        {"INTEGER 128", One(Location(kSnmpInteger, 128)), 41, LocationWith(FromHex("02 02 00 80"))},
        {"INTEGER 256", One(Location(kSnmpInteger, 256)), 41, LocationWith(FromHex("02 02 01 00"))},
        {"INTEGER -1", One(Location(kSnmpInteger, 0xFFFFFFFF)), 41,
         LocationWith(FromHex("02 01 FF"))},
        {"INTEGER -128", One(Location(kSnmpInteger, static_cast<uint32_t>(-128))), 41,
         LocationWith(FromHex("02 01 80"))},
        {"INTEGER -129", One(Location(kSnmpInteger, static_cast<uint32_t>(-129))), 41,
         LocationWith(FromHex("02 02 FF 7F"))},
        {"INTEGER max", One(Location(kSnmpInteger, 0x7FFFFFFF)), 41,
         LocationWith(FromHex("02 04 7F FF FF FF"))},
        {"INTEGER min", One(Location(kSnmpInteger, 0x80000000)), 41,
         LocationWith(FromHex("02 04 80 00 00 00"))},
        {"Gauge 127", One(Location(kSnmpGauge, 127)), 41, LocationWith(FromHex("42 01 7F"))},
        {"Gauge 128 gets a leading zero", One(Location(kSnmpGauge, 128)), 41,
         LocationWith(FromHex("42 02 00 80"))},
        {"Counter 0", One(Location(kSnmpCounter, 0)), 41, LocationWith(FromHex("41 01 00"))},
        {"Counter 2^24", One(Location(kSnmpCounter, 0x01000000)), 41,
         LocationWith(FromHex("41 04 01 00 00 00"))},
        {"TimeTicks top bit set takes five bytes", One(Location(kSnmpTimeTicks, 0x80000000)), 41,
         LocationWith(FromHex("43 05 00 80 00 00 00"))},
        {"Counter max", One(Location(kSnmpCounter, 0xFFFFFFFF)), 41,
         LocationWith(FromHex("41 05 00 FF FF FF FF"))},
        {"OCTET STRING", One(LocationOctets(kSnmpOctetString, Str("abc"))), 41,
         LocationWith(FromHex("04 03 61 62 63"))},
        {"empty OCTET STRING", One(LocationOctets(kSnmpOctetString, {})), 41,
         LocationWith(FromHex("04 00"))},
        {"IpAddress", One(LocationOctets(kSnmpIpAddress, {127, 0, 0, 2})), 41,
         LocationWith(FromHex("40 04 7F 00 00 02"))},
        {"OID value", One(LocationOid({1, 3, 6, 1, 4, 1, 258})), 41,
         LocationWith(FromHex("06 07 2B 06 01 04 01 82 02"))},
        {"OID value of one subidentifier is the byte 00", One(LocationOid({5})), 41,
         LocationWith(FromHex("06 01 00"))},
        {"empty name is the byte 00", One(Name("")), 41,
         Message(0xA0, Tlv(0x02, {41}), Fixed(0x30, FromHex("06 01 00 05 00")))},
        {"list content of 127 keeps the one-byte length",
         {kSnmpGetRequest,
          "public",
          {LocationOctets(kSnmpOctetString, filler48), LocationOctets(kSnmpOctetString, filler47)}},
         41,
         Message(0xA0, Tlv(0x02, {41}),
                 Cat({Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler48)})),
                      Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler47)}))}))},
        {"list content of 128 switches to 0x81",
         {kSnmpGetRequest,
          "public",
          {LocationOctets(kSnmpOctetString, filler48), LocationOctets(kSnmpOctetString, filler48)}},
         41,
         Message(0xA0, Tlv(0x02, {41}),
                 Cat({Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler48)})),
                      Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler48)}))}))},
        {"contents of 256 and more use 0x82",
         {kSnmpGetRequest,
          "public",
          {LocationOctets(kSnmpOctetString, filler150),
           LocationOctets(kSnmpOctetString, filler150)}},
         41,
         Message(0xA0, Tlv(0x02, {41}),
                 Cat({Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler150)})),
                      Fixed(0x30, Cat({kLocationName, Tlv(0x04, filler150)}))}))},
    };
}

// Encodes each table case into a full-size buffer, trims it to the reported length and compares it
// with the expectation. The scoped title names the failing case.
TEST(SnmpEncode, WritesTheLayoutByteForByte) {
    for (const EncodeCase& c : EncodeCases()) {
        SCOPED_TRACE(c.Title);
        SnmpPduArray request = Build(c.Request);
        Bytes got(kSnmpBufferSize);
        std::size_t length = 0;
        ASSERT_EQ(EncodeSnmpMessage(request[0], c.RequestId, got, length), 0);
        got.resize(length);
        EXPECT_PRED_FORMAT2(test::SameBytes, got, c.Expected);
    }
}

TEST(SnmpEncode, ShortLengthHeadersSwitchAtTheirBounds) {
    // The table above builds its expectations with the same length rule; here the header bytes
    // themselves are pinned where the forms change.
    const struct {
        std::size_t FirstLength, SecondLength;
        // PDU content is the 9 bytes of the three integers plus the list header and list: 9 + 2 +
        // 127 = 138 (0x8A), 9 + 3 + 128 = 140 (0x8C), 9 + 4 + 334 = 347 (0x15B).
        Bytes ListHeader, PduHeader;
    } cases[] = {
        {48, 47, FromHex("30 7F"), FromHex("A0 81 8A")},
        {48, 48, FromHex("30 81 80"), FromHex("A0 81 8C")},
        {150, 150, FromHex("30 82 01 4E"), FromHex("A0 82 01 5B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FirstLength + c.SecondLength);
        SnmpPduArray request =
            Build({kSnmpGetRequest,
                   "public",
                   {LocationOctets(kSnmpOctetString, Bytes(c.FirstLength, 'x')),
                    LocationOctets(kSnmpOctetString, Bytes(c.SecondLength, 'x'))}});
        Bytes got(kSnmpBufferSize);
        std::size_t length = 0;
        ASSERT_EQ(EncodeSnmpMessage(request[0], 41, got, length), 0);
        got.resize(length);
        // The PDU header starts at offset 15: the 4-byte message header, 3 bytes of version and 8
        // of community.
        const Bytes pdu(got.begin() + 15, got.begin() + 15 + c.PduHeader.size());
        EXPECT_TRUE(pdu == c.PduHeader) << HexDump(got);
        // After the PDU header come request-id 41, error-status and error-index, three bytes each,
        // and then the list header.
        const std::size_t listAt = 15 + c.PduHeader.size() + 9;
        const Bytes list(got.begin() + listAt, got.begin() + listAt + c.ListHeader.size());
        EXPECT_TRUE(list == c.ListHeader) << HexDump(got);
    }
}

TEST(SnmpEncode, RefusesRequestsItCannotWrite) {
    // "1" followed by 127 ".1" is a name of 128 subidentifiers, which the first case expects to
    // fit.
    std::string exactlyEnough = "1";
    for (int i = 0; i < 127; ++i) exactlyEnough += ".1";
    const struct {
        const char* Title;
        RequestSpec Request;
        std::size_t Buffer;
        bool Ok;
    } cases[] = {
        {"128 subidentifiers fit", One(Name(exactlyEnough)), kSnmpBufferSize, true},
        {"a number beyond 32 bits", One(Name("1.3.6.4294967296")), kSnmpBufferSize, false},
        {"largest 32-bit number", One(Name("1.3.6.4294967295")), kSnmpBufferSize, true},
        {"a type the program never sends", One(LocationOctets(0x44, Str("x"))), kSnmpBufferSize,
         false},
        {"message beyond 1536 bytes", One(LocationOctets(kSnmpOctetString, Bytes(1500, 'x'))),
         kSnmpBufferSize, false},
        {"buffer smaller than the message", One(Name("1.3.6.1.2.1.1.6.0")), 43, false},
        {"buffer of exactly the message", One(Name("1.3.6.1.2.1.1.6.0")), 44, true},
    };
    // Each success is expected as 0 and each refusal as -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        SnmpPduArray request = Build(c.Request);
        Bytes buffer(c.Buffer);
        std::size_t length = 0;
        EXPECT_EQ(EncodeSnmpMessage(request[0], 41, buffer, length), c.Ok ? 0 : -1);
    }
    // A binding whose declared value length is negative must be refused. The spec is built
    // normally, then its type and length are overwritten directly.
    SnmpPduArray negative = Build(One(Name("1.3.6.1.2.1.1.6.0")));
    negative[0].VarBinds[0].ValueType = kSnmpOctetString;
    negative[0].VarBinds[0].ValueLength = -1;
    Bytes buffer(kSnmpBufferSize);
    std::size_t length = 0;
    EXPECT_EQ(EncodeSnmpMessage(negative[0], 41, buffer, length), -1);
}

// The encoder measures the whole message first: a message it refuses leaves the buffer and the
// length as they were, and one it takes fills exactly its length and not a byte beyond.
TEST(SnmpEncode, WritesNothingItRefusesAndNothingPastTheMessage) {
    const struct {
        const char* Title;
        RequestSpec Request;
        std::size_t Buffer;
        std::size_t Written;  // 0: refused
    } cases[] = {
        {"a type the program never sends", One(LocationOctets(0x44, Str("x"))), 100, 0},
        {"message beyond 1536 bytes", One(LocationOctets(kSnmpOctetString, Bytes(1500, 'x'))),
         kSnmpBufferSize, 0},
        {"buffer one byte short", One(Name("1.3.6.1.2.1.1.6.0")), 43, 0},
        {"buffer of exactly the message", One(Name("1.3.6.1.2.1.1.6.0")), 44, 44},
        {"buffer larger than the message", One(Name("1.3.6.1.2.1.1.6.0")), 100, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        SnmpPduArray request = Build(c.Request);
        // The buffer is prefilled with 0xEE and the length with 777, so any write into either
        // shows up in the checks below.
        Bytes buffer(c.Buffer, 0xEE);
        std::size_t length = 777;
        const int result = EncodeSnmpMessage(request[0], 41, buffer, length);
        if (c.Written == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(length, 777u);
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE),
                      static_cast<std::ptrdiff_t>(c.Buffer));
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(length, c.Written);
        // On success only the bytes from Written on are counted, so one stray byte past the
        // message fails here.
        EXPECT_EQ(std::count(buffer.begin() + c.Written, buffer.end(), 0xEE),
                  static_cast<std::ptrdiff_t>(c.Buffer - c.Written));
    }

    // A decoded message written back is held to the same.
    SnmpMessage message;
    // A decoded response goes through the overload that takes a SnmpMessage and no request-id. It
    // must reproduce the received bytes, so a buffer one byte short of them must be refused and
    // left untouched.
    const Bytes answer = test::Response(
        test::Binding(FromHex("2B 06 01 02 01 01 06 00"), Tlv(kSnmpOctetString, Str("Room 12"))));
    ASSERT_EQ(DecodeSnmpMessage(answer, message), 0);
    Bytes small(answer.size() - 1, 0xEE);
    std::size_t length = 777;
    EXPECT_EQ(EncodeSnmpMessage(message, small, length), -1);
    EXPECT_EQ(length, 777u);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0xEE),
              static_cast<std::ptrdiff_t>(small.size()));
    Bytes exact(answer.size());
    ASSERT_EQ(EncodeSnmpMessage(message, exact, length), 0);
    EXPECT_EQ(length, answer.size());
    EXPECT_PRED_FORMAT2(test::SameBytes, exact, answer);
}

// What the encoder writes, the decoder reads back field by field, and writing the converted
// result again gives the same bytes.
TEST(SnmpEncode, DecodesBackAndReencodesToTheSameBytes) {
    for (const EncodeCase& c : EncodeCases()) {
        SCOPED_TRACE(c.Title);
        SnmpPduArray request = Build(c.Request);
        Bytes bytes(kSnmpBufferSize);
        std::size_t length = 0;
        ASSERT_EQ(EncodeSnmpMessage(request[0], c.RequestId, bytes, length), 0);
        bytes.resize(length);

        SnmpMessage message;
        ASSERT_EQ(DecodeSnmpMessage(bytes, message), 0) << HexDump(bytes);
        EXPECT_EQ(message.RequestId, c.RequestId);
        EXPECT_EQ(message.PduTag, c.Request.PduType);
        EXPECT_EQ(message.Community, c.Request.Community);
        ASSERT_EQ(message.Bindings.size(), c.Request.Bindings.size());

        // Converts into a fresh PDU; the address passed in is expected back in Address.
        SnmpPduArray back = SnmpAllocPdus(1, c.Request.Bindings.size());
        ASSERT_EQ(ConvertSnmpResponse(message, 0x0200007F, back[0]), 0);
        EXPECT_EQ(back[0].Address, 0x0200007Fu);
        // The PDU type is set back to the request's before re-encoding, so the final byte
        // comparison does not depend on the type the conversion leaves.
        back[0].PduType = c.Request.PduType;
        for (std::size_t i = 0; i < c.Request.Bindings.size(); ++i) {
            const SnmpVarBind& sent = request[0].VarBinds[i];
            const SnmpVarBind& got = back[0].VarBinds[i];
            // A one-number OID goes out as 0.0; everything else comes back as it was.
            if (sent.ValueType != kSnmpObjectId || sent.ValueLength >= 8) {
                // A binding sent with type 0 is expected back as NULL, since the encoder wrote 05
                // 00 for it.
                EXPECT_EQ(got.ValueType, sent.ValueType == 0 ? uint8_t{kSnmpNull} : sent.ValueType);
                EXPECT_EQ(got.Text(), sent.Text());
            }
            EXPECT_EQ(got.Value[got.ValueLength], 0) << "value is NUL-terminated";
        }
        // Writing the converted PDU again must give the first encoding. This holds even for the
        // one-number OID, since 0.0 packs into the byte 00 again.
        Bytes again(kSnmpBufferSize);
        std::size_t againLength = 0;
        ASSERT_EQ(EncodeSnmpMessage(back[0], c.RequestId, again, againLength), 0);
        again.resize(againLength);
        EXPECT_PRED_FORMAT2(test::SameBytes, again, bytes);
    }
}

// The sequence is per thread: a thread that has not drawn yet starts at 41, and draws on one
// thread do not change another's. The threads run one after the other, so their draws cannot
// interleave.
TEST(SnmpRequestId, EveryThreadStartsAt41AndRunsItsOwnSequence) {
    // The never-seeded generator: state = state * 214013 + 2531011, result bits 16 to 30.
    const std::vector<int32_t> expected = {41, 18467, 6334, 26500, 19169};
    auto draw = [] {
        std::vector<int32_t> ids;
        for (int i = 0; i < 5; ++i) ids.push_back(NextSnmpRequestId());
        return ids;
    };
    // Draws once on the main thread first, so any shared state would shift what the two threads
    // see.
    NextSnmpRequestId();  // what this thread draws does not move the others
    std::vector<int32_t> first, second;
    std::thread a([&] { first = draw(); });
    a.join();
    std::thread b([&] { second = draw(); });
    b.join();
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

}  // namespace
}  // namespace pdv
