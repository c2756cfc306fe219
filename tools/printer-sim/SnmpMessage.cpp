/*
 * Converts SNMP messages between BER bytes and SnmpMessage using the BER reader and encoders.
 * Decoding walks the nesting: the message sequence holds the version, community and PDU; the PDU
 * holds the request id, error status, error index and varbind list; each binding holds a name and
 * a value. Any missing, extra or mistyped element rejects the whole datagram. Encoding builds the
 * same structure from the inside out.
 */
#include "SnmpMessage.h"

#include "Ber.h"

namespace pdv::sim {
namespace {

// Integers decode as signed and counter, gauge and timeticks as unsigned, all into number; an OID
// goes into oid. NULL must be empty, and an IP address must be exactly 4 bytes and is then kept as
// raw bytes like any other tag.
std::optional<SnmpValue> DecodeValue(const BerElement& element) {
    SnmpValue value;
    value.tag = element.tag;
    switch (element.tag) {
        case kTagInteger: {
            auto n = DecodeInteger(element);
            if (!n) return std::nullopt;
            value.number = *n;
            break;
        }
        case kTagCounter:
        case kTagGauge:
        case kTagTimeTicks: {
            auto n = DecodeUnsigned(element);
            if (!n) return std::nullopt;
            value.number = *n;
            break;
        }
        case kTagOid: {
            auto oid = DecodeOid(element);
            if (!oid) return std::nullopt;
            value.oid = std::move(*oid);
            break;
        }
        case kTagNull:
            if (element.length != 0) return std::nullopt;
            break;
        case kTagIpAddress:
            if (element.length != 4) return std::nullopt;
            [[fallthrough]];
        default:
            value.bytes.assign(reinterpret_cast<const char*>(element.content), element.length);
            break;
    }
    return value;
}

std::optional<int32_t> NextInteger(BerReader& reader) {
    auto element = reader.Next(kTagInteger);
    if (!element) return std::nullopt;
    return DecodeInteger(*element);
}

}  // namespace

std::optional<SnmpMessage> DecodeSnmpMessage(const uint8_t* data, std::size_t size) {
    BerReader datagram(data, size);
    auto outer = datagram.Next(kTagSequence);
    // Any bytes after the outer sequence make the datagram invalid.
    if (!outer || !datagram.AtEnd()) return std::nullopt;

    SnmpMessage message;
    BerReader body(*outer);
    auto version = NextInteger(body);
    auto community = body.Next(kTagOctetString);
    auto pdu = body.Next();
    if (!version || !community || !pdu || !body.AtEnd()) return std::nullopt;
    // Accepts only tags whose top three bits are 101 (context-specific and constructed) and whose
    // value is no greater than kPduSet.
    if ((pdu->tag & 0xE0) != 0xA0 || pdu->tag > kPduSet) return std::nullopt;
    message.version = *version;
    message.community.assign(reinterpret_cast<const char*>(community->content), community->length);
    message.pduType = pdu->tag;

    BerReader fields(*pdu);
    auto requestId = NextInteger(fields);
    auto errorStatus = NextInteger(fields);
    auto errorIndex = NextInteger(fields);
    auto list = fields.Next(kTagSequence);
    if (!requestId || !errorStatus || !errorIndex || !list || !fields.AtEnd()) return std::nullopt;
    message.requestId = *requestId;
    message.errorStatus = *errorStatus;
    message.errorIndex = *errorIndex;

    BerReader bindings(*list);
    // An empty varbind list is accepted and gives a message without bindings.
    while (!bindings.AtEnd()) {
        auto binding = bindings.Next(kTagSequence);
        if (!binding) return std::nullopt;
        BerReader parts(*binding);
        auto name = parts.Next(kTagOid);
        auto rawValue = parts.Next();
        if (!name || !rawValue || !parts.AtEnd()) return std::nullopt;
        auto oid = DecodeOid(*name);
        auto value = DecodeValue(*rawValue);
        if (!oid || !value) return std::nullopt;
        message.varBinds.push_back({std::move(*oid), std::move(*value)});
    }
    return message;
}

std::string EncodeSnmpValue(const SnmpValue& value) {
    switch (value.tag) {
        case kTagInteger:
            // The stored number is narrowed to 32 bits, signed for integers and unsigned for the
            // three counter types.
            return EncodeInteger(static_cast<int32_t>(value.number));
        case kTagCounter:
        case kTagGauge:
        case kTagTimeTicks:
            return EncodeUnsigned(value.tag, static_cast<uint32_t>(value.number));
        case kTagOid:
            return EncodeOid(value.oid);
        case kTagNull:
            return EncodeElement(kTagNull, {});
        default:
            return EncodeElement(value.tag, value.bytes);
    }
}

// Built from the inside out because each BER length prefix needs the final size of its content.
std::string EncodeSnmpMessage(const SnmpMessage& message) {
    std::string bindings;
    for (const auto& binding : message.varBinds)
        bindings +=
            EncodeElement(kTagSequence, EncodeOid(binding.name) + EncodeSnmpValue(binding.value));
    const std::string pdu = EncodeInteger(message.requestId) + EncodeInteger(message.errorStatus) +
                            EncodeInteger(message.errorIndex) +
                            EncodeElement(kTagSequence, bindings);
    return EncodeElement(kTagSequence, EncodeInteger(message.version) +
                                           EncodeElement(kTagOctetString, message.community) +
                                           EncodeElement(message.pduType, pdu));
}

}  // namespace pdv::sim
