/*
 * Tests the SNMP decoder, the conversion of a decoded message into a PDU, and the encoder, on
 * datagrams written by hand with the SnmpBytes helpers. Each table case either must be refused, or
 * must decode and convert into the one-line form Describe gives. It must then re-encode to the
 * very same bytes unless it names why not. Further tests cut a message short at every length, read
 * malformed and captured datagrams from folders of the source tree, and check the limits on OID
 * text and value size and how conversion fills and clears binding slots.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "discovery/snmp/SnmpBytes.h"
#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"
#include "support/HexDump.h"

namespace pdv {
namespace {

using test::Binding;
using test::Bytes;
using test::Cat;
using test::FromHex;
using test::HexDump;
using test::Response;
using test::Str;
using test::Tlv;

const Bytes kLocation = FromHex("2B 06 01 02 01 01 06 00");  // 1.3.6.1.2.1.1.6.0

// A decoded and converted response in one line: "id err/index community | oid type/len value".
std::string Describe(const SnmpMessage& message, const SnmpPdu& pdu) {
    // The community is appended through c_str, so the text stops at its first zero byte.
    std::string out = std::to_string(message.RequestId) + " " + std::to_string(pdu.ErrorStatus) +
                      "/" + std::to_string(pdu.ErrorIndex) + " " + pdu.Community.c_str();
    // Counts bindings in the message but reads them from the PDU, so the PDU needs at least that
    // many slots; the tests allocate exactly message.Bindings.size().
    for (std::size_t i = 0; i < message.Bindings.size(); ++i) {
        const SnmpVarBind& b = pdu.VarBinds[i];
        char type[8];
        // Two uppercase hex digits: 0x04 prints as "04" and 0x42 as "42".
        std::snprintf(type, sizeof type, "%02X", b.ValueType);
        out += " | " + std::string(b.Oid.view()) + " " + type + "/" + std::to_string(b.ValueLength);
        switch (b.ValueType) {
            case kSnmpInteger:
                // Signed for INTEGER, so the "INTEGER -1" case prints -1. The three unsigned types
                // below print all 32 bits, as in 4294967295 for the five-byte Counter.
                out += " " + std::to_string(static_cast<int32_t>(b.Number()));
                break;
            case kSnmpCounter:
            case kSnmpGauge:
            case kSnmpTimeTicks:
                out += " " + std::to_string(b.Number());
                break;
            case kSnmpOctetString:
                out += " " + std::string(b.Text());
                break;
            case kSnmpIpAddress:
                // The four bytes of Value in dotted decimal: 0A 00 00 07 gives 10.0.0.7.
                for (int k = 0; k < 4; ++k) out += (k ? "." : " ") + std::to_string(b.Value[k]);
                break;
            case kSnmpObjectId: {
                // An OID value is kept as 32-bit subidentifiers filling ValueLength bytes: 28
                // bytes give seven, printed as 1.3.6.1.4.1.258.
                std::vector<uint32_t> subIds(static_cast<std::size_t>(b.ValueLength) / 4);
                std::memcpy(subIds.data(), b.Value, subIds.size() * 4);
                out += " " + FormatSnmpOid(subIds);
                break;
            }
            // Null and unknown types show only their type and length.
            default:
                break;
        }
    }
    return out;
}

std::string Repeat(const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

Bytes Names(int count, uint8_t each) {
    // 0x2B is followed by count - 2 copies of each. The first byte yields two subidentifiers (the
    // "1.3" of the expected text), so Names(128, 1) makes 127 bytes and a name of 128
    // subidentifiers.
    Bytes content{0x2B};
    for (int i = 2; i < count; ++i) content.push_back(each);
    return content;
}

// The decoded message written again; empty when the encoder refuses it.
Bytes Reencode(const SnmpMessage& message) {
    // A buffer of kSnmpBufferSize, cut down to the length the encoder reports.
    Bytes bytes(kSnmpBufferSize);
    std::size_t length = 0;
    if (EncodeSnmpMessage(message, bytes, length) != 0) return {};
    bytes.resize(length);
    return bytes;
}

struct DecodeCase {
    const char* Title;
    Bytes Datagram;
    std::optional<std::string> Expected;  // none: the message must be refused
    // Why a message read leniently is not written back byte for byte; every other message
    // that decodes must be.
    const char* WrittenOtherwise = nullptr;
};

std::vector<DecodeCase> DecodeCases() {
    const Bytes nullValue = FromHex("05 00");
    // The two sit on either side of the 128-subidentifier limit on names, with the 129 case
    // refused.
    const Bytes long128 = Names(128, 0x01), long129 = Names(129, 0x01);
    const Bytes room = Binding(kLocation, Tlv(0x04, Str("Room 12")));
    // plain is room's whole message. The long-length case rebuilds it behind a four-byte length
    // form.
    const Bytes plain = Response(room);
    return {
        {"sysLocation text", Response(room), "41 0/0 public | 1.3.6.1.2.1.1.6.0 04/7 Room 12"},
        {"noSuchName answer decodes with its error fields",
         Response(Binding(kLocation, nullValue), 41, 2, 1),
         "41 2/1 public | 1.3.6.1.2.1.1.6.0 05/0"},
        {"two-byte request-id", Response(room, 18467),
         "18467 0/0 public | 1.3.6.1.2.1.1.6.0 04/7 Room 12"},
        {"INTEGER -1", Response(Binding(kLocation, FromHex("02 01 FF"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 02/4 -1"},
        {"INTEGER of four bytes, lowest",
         Response(Binding(kLocation, FromHex("02 04 80 00 00 00"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 02/4 -2147483648"},
        {"INTEGER of no bytes reads 0", Response(Binding(kLocation, FromHex("02 00"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 02/4 0", "0 is written as one byte"},
        {"INTEGER of five bytes", Response(Binding(kLocation, FromHex("02 05 00 80 00 00 00"))),
         std::nullopt},
        {"Gauge 80 is not sign-extended", Response(Binding(kLocation, FromHex("42 01 80"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 42/4 128", "128 is written behind a 00"},
        {"Counter of five bytes behind 00",
         Response(Binding(kLocation, FromHex("41 05 00 FF FF FF FF"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 41/4 4294967295"},
        {"Counter of five bytes without leading 00",
         Response(Binding(kLocation, FromHex("41 05 01 00 00 00 00"))), std::nullopt},
        {"TimeTicks of six bytes", Response(Binding(kLocation, FromHex("43 06 00 00 00 00 00 01"))),
         std::nullopt},
        {"IpAddress", Response(Binding(kLocation, FromHex("40 04 0A 00 00 07"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 40/4 10.0.0.7"},
        {"OID value", Response(Binding(kLocation, FromHex("06 07 2B 06 01 04 01 82 02"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 06/28 1.3.6.1.4.1.258"},
        {"unknown type is stepped over", Response(Binding(kLocation, FromHex("44 03 01 02 03"))),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 44/3", "its content is not kept"},
        {"two bindings in order",
         Response(Cat({Binding(FromHex("2B 06 01 02 01 19 03 02 01 03 01"), Tlv(0x04, Str("P"))),
                       Binding(FromHex("2B 06 01 02 01 2B 05 01 01 01 01"), FromHex("02 01 07"))})),
         "41 0/0 public | 1.3.6.1.2.1.25.3.2.1.3.1 04/1 P | 1.3.6.1.2.1.43.5.1.1.1.1 02/4 7"},
        {"no bindings", Response({}), "41 0/0 public"},
        {"first subidentifier 0 is 0.0", Response(Binding(FromHex("00 05"), nullValue)),
         "41 0/0 public | 0.0.5 05/0"},
        {"first subidentifier above 79 lies under 2",
         Response(Binding(FromHex("88 37 01"), nullValue)), "41 0/0 public | 2.999.1 05/0"},
        {"empty name", Response(Binding({}, nullValue)), "41 0/0 public |  05/0",
         "an empty name is written as 0.0"},
        {"largest subidentifier", Response(Binding(FromHex("2B 8F FF FF FF 7F"), nullValue)),
         "41 0/0 public | 1.3.4294967295 05/0"},
        {"subidentifier beyond 32 bits", Response(Binding(FromHex("2B 90 80 80 80 00"), nullValue)),
         std::nullopt},
        {"subidentifier that never ends", Response(Binding(FromHex("2B 06 86"), nullValue)),
         std::nullopt},
        {"name of 128 subidentifiers", Response(Binding(long128, nullValue)),
         "41 0/0 public | 1.3" + Repeat(".1", 126) + " 05/0"},
        {"name of 129 subidentifiers", Response(Binding(long129, nullValue)), std::nullopt},
        {"community of 128 bytes", Response({}, 41, 0, 0, std::string(128, 'c')),
         "41 0/0 " + std::string(128, 'c')},
        {"community of 129 bytes", Response({}, 41, 0, 0, std::string(129, 'c')), std::nullopt},
        {"version 1 (SNMPv2c) is refused", Response(room, 41, 0, 0, "public", 1), std::nullopt},
        {"name without the OID tag", Response(Tlv(0x30, Cat({Tlv(0x04, kLocation), nullValue}))),
         std::nullopt},
        {"any PDU tag is read as the answer",
         Tlv(0x30, Cat({FromHex("02 01 00"), Tlv(0x04, Str("public")),
                        Tlv(0xA0, Cat({FromHex("02 01 29 02 01 00 02 01 00"), Tlv(0x30, room)}))})),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 04/7 Room 12"},
        {"long length forms up to four bytes",
         Cat({FromHex("30 84 00 00 00"), Bytes{static_cast<uint8_t>(plain.size() - 2)},
              Bytes(plain.begin() + 2, plain.end())}),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 04/7 Room 12",
         "lengths are written in the fewest bytes"},
        {"bytes after the message are ignored", Cat({Response(room), FromHex("00 00 FF")}),
         "41 0/0 public | 1.3.6.1.2.1.1.6.0 04/7 Room 12", "they are no part of the message"},
    };
}

TEST(SnmpDecode, TableOfDatagrams) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.Title);
        SnmpMessage message;
        const int decoded = DecodeSnmpMessage(c.Datagram, message);
        // For a refused case only the -1 is checked; nothing is converted or re-encoded.
        if (!c.Expected) {
            EXPECT_EQ(decoded, -1) << HexDump(c.Datagram);
            continue;
        }
        ASSERT_EQ(decoded, 0) << HexDump(c.Datagram);
        SnmpPduArray pdu = SnmpAllocPdus(1, message.Bindings.size());
        // Converts with sender address 0 into a PDU with exactly as many slots as decoded
        // bindings.
        ASSERT_EQ(ConvertSnmpResponse(message, 0, pdu[0]), 0);
        EXPECT_EQ(Describe(message, pdu[0]), *c.Expected) << HexDump(c.Datagram);

        const Bytes again = Reencode(message);
        if (c.WrittenOtherwise) {
            // A case with a stated reason fails if it re-encodes exactly, so a reason that no
            // longer holds is noticed.
            EXPECT_NE(again, c.Datagram) << "comes back byte for byte: drop its reason";
        } else {
            EXPECT_PRED_FORMAT2(test::SameBytes, again, c.Datagram);
        }
    }
}

TEST(SnmpDecode, EveryCutShortMessageIsRefused) {
    // Two bindings, the second a five-byte Counter, so the cuts fall inside both kinds of value.
    const Bytes whole = Response(Cat({Binding(kLocation, Tlv(0x04, Str("Room 12"))),
                                      Binding(kLocation, FromHex("41 05 00 FF FF FF FF"))}));
    SnmpMessage message;
    ASSERT_EQ(DecodeSnmpMessage(whole, message), 0);
    // n runs from 0, the empty datagram, up to one byte short of the whole. message is reused, and
    // each prefix must give -1.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const Bytes cut(whole.begin(), whole.begin() + n);
        EXPECT_EQ(DecodeSnmpMessage(cut, message), -1) << "first " << n << " bytes";
    }
}

// Every file of the folder is one datagram in hex; none may decode, and none may read outside
// its bytes (the sanitizer runs see to that).
TEST(SnmpDecode, MalformedDatagramsFailCleanly) {
    // String literal concatenation puts the source path in front, so the test reads the folder in
    // the source tree.
    const std::filesystem::path folder = PDV_SOURCE_DIR "/tests/discovery/snmp/malformed";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const Bytes datagram = FromHex(text);
        // An exact copy on the heap, so that any read past the end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[datagram.size() + 1]);
        // Copies only for a non-empty datagram, whose data() is then not null. The extra allocated
        // byte keeps the array non-empty, while the span covers only the datagram's length.
        if (!datagram.empty()) std::memcpy(exact.get(), datagram.data(), datagram.size());
        SnmpMessage message;
        EXPECT_EQ(DecodeSnmpMessage(std::span(exact.get(), datagram.size()), message), -1);
        ++files;
    }
    // An emptied folder would let the loop pass while checking nothing, so fewer than ten files
    // fails here.
    EXPECT_GE(files, 10) << "the folder of malformed datagrams went missing";
}

// The fuzzer's seeds are answers captured from net-snmp's agent; each must decode and convert.
TEST(SnmpDecode, AnswersOfARealAgentDecode) {
    const std::filesystem::path folder = PDV_SOURCE_DIR "/tests/fuzz/corpus/snmp_decode";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Raw binary files, unlike the hex text of the malformed folder.
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes datagram((std::istreambuf_iterator<char>(in)), {});
        SnmpMessage message;
        ASSERT_EQ(DecodeSnmpMessage(datagram, message), 0) << HexDump(datagram);
        // Every captured answer carries request-id 41 and community "public".
        EXPECT_EQ(message.RequestId, 41);
        EXPECT_EQ(message.Community, "public");
        SnmpPduArray pdu = SnmpAllocPdus(1, message.Bindings.size());
        EXPECT_EQ(ConvertSnmpResponse(message, 0, pdu[0]), 0);
        // Captured answers name no reason, so each must re-encode byte for byte.
        EXPECT_PRED_FORMAT2(test::SameBytes, Reencode(message), datagram);
        ++files;
    }
    EXPECT_GE(files, 5);
}

TEST(SnmpConvert, OidTextAndValueLimits) {
    // 1.3 and 126 times ".1": 128 subidentifiers, 255 characters; one digit more is too long.
    SnmpMessage fits;
    fits.Bindings.resize(1);
    // 128 subidentifiers of 1, then the second set to 3: "1.3" plus 126 times ".1" is 3 + 252 =
    // 255 characters.
    fits.Bindings[0].Name.assign(128, 1);
    fits.Bindings[0].Name[1] = 3;
    SnmpMessage tooLong = fits;
    // A last subidentifier of 10 adds one digit, making 256 characters.
    tooLong.Bindings[0].Name.back() = 10;
    SnmpMessage bigValue = fits;
    bigValue.Bindings[0].ValueType = kSnmpOctetString;
    // 1535 bytes must convert and 1536 must not, the limit these cases pin down.
    bigValue.Bindings[0].Value.assign(1535, 'v');
    bigValue.Bindings[0].ValueLength = 1535;
    SnmpMessage tooBigValue = bigValue;
    tooBigValue.Bindings[0].Value.push_back('v');
    tooBigValue.Bindings[0].ValueLength = 1536;

    const struct {
        const char* Title;
        // References to the messages above, which outlive the loop.
        const SnmpMessage& Message;
        int Result;
    } cases[] = {
        {"255 characters of OID", fits, 0},
        {"256 characters of OID", tooLong, -1},
        {"value of 1535 bytes", bigValue, 0},
        {"value of 1536 bytes", tooBigValue, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        SnmpPduArray pdu = SnmpAllocPdus(1, 1);
        EXPECT_EQ(ConvertSnmpResponse(c.Message, 0, pdu[0]), c.Result);
    }
    SnmpPduArray pdu = SnmpAllocPdus(1, 1);
    ASSERT_EQ(ConvertSnmpResponse(bigValue, 0, pdu[0]), 0);
    EXPECT_EQ(pdu[0].VarBinds[0].Oid.size(), 255u);
    EXPECT_EQ(pdu[0].VarBinds[0].Text(), std::string(1535, 'v'));
    // A zero byte follows the 1535 text bytes, so the value slot holds at least 1536 bytes.
    EXPECT_EQ(pdu[0].VarBinds[0].Value[1535], 0);
}

TEST(SnmpConvert, FillsOnlyItsSlotsAndClearsTheRest) {
    SnmpMessage message;
    // Two bindings and the community "abc".
    ASSERT_EQ(DecodeSnmpMessage(Response(Cat({Binding(kLocation, Tlv(0x04, Str("first"))),
                                              Binding(kLocation, Tlv(0x04, Str("second")))}),
                                         41, 0, 0, "abc"),
                                message),
              0);
    SnmpPduArray one = SnmpAllocPdus(1, 1);
    // A single slot takes only the first binding. The address passed in, 0x0A0B0C0D, becomes the
    // PDU's Address.
    ASSERT_EQ(ConvertSnmpResponse(message, 0x0A0B0C0D, one[0]), 0);
    EXPECT_EQ(one[0].VarBinds[0].Text(), "first");
    EXPECT_EQ(one[0].Community, "abc");
    EXPECT_EQ(one[0].Address, 0x0A0B0C0Du);

    SnmpMessage single;
    ASSERT_EQ(DecodeSnmpMessage(Response(Binding(kLocation, Tlv(0x04, Str("only")))), single), 0);
    SnmpPduArray three = SnmpAllocPdus(1, 3);
    // All three slots are filled with stale content first, so that clearing can be seen.
    for (SnmpVarBind& slot : three[0].Bindings()) {
        slot.Oid = "9.9.9";
        slot.SetOctets(kSnmpOctetString, Str("stale"));
    }
    // The one binding lands in slot 0, and slots 1 and 2 must come back with an empty name and
    // zero length.
    ASSERT_EQ(ConvertSnmpResponse(single, 0, three[0]), 0);
    EXPECT_EQ(three[0].VarBinds[0].Text(), "only");
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(three[0].VarBinds[i].Oid.empty()) << "slot " << i;
        EXPECT_EQ(three[0].VarBinds[i].ValueLength, 0) << "slot " << i;
    }
}

}  // namespace
}  // namespace pdv
