/*
 * Turns a received SNMPv1 datagram into an SnmpMessage, and that message into an SnmpPdu's binding
 * slots. DecodeSnmpMessage walks the nested BER sequences with BerReader cursors, each confined to
 * its parent's content, so a length that overruns its parent is refused instead of read past.
 * Numbers become four little-endian bytes and object identifiers become 32-bit subidentifiers.
 * ConvertSnmpResponse then writes names as dotted text and copies values into the fixed-size
 * slots, refusing any that would not fit.
 */
#include <cstring>

#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"

namespace pdv {

namespace {

using Span = std::span<const uint8_t>;

// A bounded cursor over one element's content: every read checks what remains.
class BerReader {
  public:
    explicit BerReader(Span bytes) : rest_(bytes) {}

    bool empty() const { return rest_.empty(); }

    // One element: its tag and content. The high-tag form, the indefinite length and lengths of
    // more than four bytes are refused, and the content must fit in what remains.
    bool Element(uint8_t& tag, Span& content) {
        if (rest_.size() < 2) return false;
        tag = rest_[0];
        if ((tag & 0x1F) == 0x1F) return false;
        const uint8_t first = rest_[1];
        std::size_t used = 2;
        uint64_t length = first;
        if (first & 0x80) {
            const std::size_t count = first & 0x7F;
            // A count of 0 would be the indefinite form. For example, 0x82 0x01 0x00 gives a
            // length of 256, with used at 4.
            if (count == 0 || count > 4 || rest_.size() < used + count) return false;
            length = 0;
            for (std::size_t i = 0; i < count; ++i) length = (length << 8) | rest_[used + i];
            used += count;
        }
        // Comparing against what remains after the header avoids overflow in used + length; a
        // four-byte length of 0xFFFFFFFF fails here.
        if (length > rest_.size() - used) return false;
        content = rest_.subspan(used, static_cast<std::size_t>(length));
        // The cursor moves past the element, so the next call reads its sibling.
        rest_ = rest_.subspan(used + static_cast<std::size_t>(length));
        return true;
    }

    bool Expect(uint8_t wanted, Span& content) {
        uint8_t tag = 0;
        return Element(tag, content) && tag == wanted;
    }

  private:
    Span rest_;
};

// At most four content bytes, sign-extended from the first.
bool SignedValue(Span content, int32_t& value) {
    if (content.size() > 4) return false;
    // For example, FF 7F starts from all ones and gives 0xFFFFFF7F, which is -129. Empty content
    // reads as 0.
    uint32_t v = (!content.empty() && (content[0] & 0x80)) ? UINT32_MAX : 0;
    for (uint8_t b : content) v = (v << 8) | b;
    value = static_cast<int32_t>(v);
    return true;
}

// Up to five content bytes, the fifth only behind a leading 0x00.
bool UnsignedValue(Span content, uint32_t& value) {
    // An unsigned value with its top bit set needs a leading 0x00, so 00 FF FF FF FF reads as
    // 4294967295; the zero is shifted out.
    if (content.size() > 5 || (content.size() == 5 && content[0] != 0x00)) return false;
    uint32_t v = 0;
    for (uint8_t b : content) v = (v << 8) | b;
    value = v;
    return true;
}

bool AppendSubId(std::vector<uint32_t>& subIds, uint32_t v) {
    // Keeps every name and OID value within kSnmpMaxSubIds subidentifiers.
    if (subIds.size() == kSnmpMaxSubIds) return false;
    subIds.push_back(v);
    return true;
}

// Base-128 subidentifiers; the first holds two. Each must end inside the content and fit 32 bits.
bool OidValue(Span content, std::vector<uint32_t>& subIds) {
    subIds.clear();
    std::size_t i = 0;
    bool first = true;
    while (i < content.size()) {
        uint64_t v = 0;
        for (;;) {
            if (i == content.size()) return false;  // last byte still says "more"
            const uint8_t b = content[i++];
            v = (v << 7) | (b & 0x7F);
            // The check runs after every byte, so a long run of continuation bytes cannot
            // overflow; v is at most UINT32_MAX before each 7-bit shift, which fits in 64 bits.
            if (v > UINT32_MAX) return false;
            if (!(b & 0x80)) break;
        }
        if (first) {
            // 40 x first + second; only 0, 1 and 2 are first arcs, and under 2 any second follows.
            const uint32_t top = v < 80 ? static_cast<uint32_t>(v / 40) : 2;
            if (!AppendSubId(subIds, top) ||
                !AppendSubId(subIds, static_cast<uint32_t>(v - 40ull * top))) {
                return false;
            }
            first = false;
        } else if (!AppendSubId(subIds, static_cast<uint32_t>(v))) {
            return false;
        }
    }
    return true;
}

void StoreNumber(SnmpDecodedBinding& binding, uint32_t v) {
    binding.Value = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    binding.ValueLength = 4;
}

bool DecodeValue(uint8_t tag, Span content, SnmpDecodedBinding& binding) {
    binding.ValueType = tag;
    // A stepped-over type keeps this wire length with no bytes stored, while the numeric and OID
    // cases overwrite it.
    binding.ValueLength = static_cast<int32_t>(content.size());
    switch (tag) {
        case kSnmpInteger: {
            int32_t v = 0;
            if (!SignedValue(content, v)) return false;
            StoreNumber(binding, static_cast<uint32_t>(v));
            return true;
        }
        case kSnmpCounter:
        case kSnmpGauge:
        case kSnmpTimeTicks: {
            uint32_t v = 0;
            if (!UnsignedValue(content, v)) return false;
            StoreNumber(binding, v);
            return true;
        }
        case kSnmpOctetString:
        case kSnmpIpAddress:
            binding.Value.assign(content.begin(), content.end());
            return true;
        case kSnmpObjectId: {
            std::vector<uint32_t> subIds;
            if (!OidValue(content, subIds)) return false;
            // Each subidentifier takes four little-endian bytes, so 1.3.6 becomes 12 bytes.
            binding.Value.resize(subIds.size() * 4);
            for (std::size_t i = 0; i < subIds.size(); ++i) {
                for (int k = 0; k < 4; ++k) {
                    binding.Value[i * 4 + k] = static_cast<uint8_t>(subIds[i] >> (8 * k));
                }
            }
            binding.ValueLength = static_cast<int32_t>(binding.Value.size());
            return true;
        }
        default:
            return true;  // stepped over: only its tag and length are kept
    }
}

bool DecodeBinding(Span element, SnmpDecodedBinding& binding) {
    BerReader reader(element);
    Span name, value;
    uint8_t tag = 0;
    // A binding is a sequence holding an OID name followed by one value of any tag.
    return reader.Expect(kSnmpObjectId, name) && OidValue(name, binding.Name) &&
           reader.Element(tag, value) && DecodeValue(tag, value, binding);
}

}  // namespace

int DecodeSnmpMessage(std::span<const uint8_t> bytes, SnmpMessage& message) {
    // The message is reset first, so a failed decode never leaves fields from an earlier message
    // behind.
    message = SnmpMessage{};
    Span body, version, community, pdu, field, list;
    BerReader outer(bytes);
    if (!outer.Expect(0x30, body)) return -1;
    BerReader reader(body);
    int32_t versionNumber = -1;
    if (!reader.Expect(kSnmpInteger, version) || !SignedValue(version, versionNumber) ||
        versionNumber != 0) {
        return -1;
    }
    if (!reader.Expect(kSnmpOctetString, community) || community.size() > kSnmpMaxCommunity) {
        return -1;
    }
    message.Community.assign(community.begin(), community.end());
    if (!reader.Element(message.PduTag, pdu)) return -1;  // any PDU tag is read as a response

    BerReader fields(pdu);
    // Request-id, error-status and error-index must follow in that order, each an INTEGER of at
    // most four bytes.
    for (int32_t* target : {&message.RequestId, &message.ErrorStatus, &message.ErrorIndex}) {
        if (!fields.Expect(kSnmpInteger, field) || !SignedValue(field, *target)) return -1;
    }
    if (!fields.Expect(0x30, list)) return -1;
    BerReader bindings(list);
    // An empty list is accepted and gives a message with no bindings.
    while (!bindings.empty()) {
        Span element;
        SnmpDecodedBinding binding;
        if (!bindings.Expect(0x30, element) || !DecodeBinding(element, binding)) return -1;
        message.Bindings.push_back(std::move(binding));
    }
    return 0;
}

int ConvertSnmpResponse(const SnmpMessage& message, uint32_t sourceAddress, SnmpPdu& response) {
    response.Address = sourceAddress;
    response.Community = message.Community;
    response.ErrorStatus = message.ErrorStatus;
    response.ErrorIndex = message.ErrorIndex;
    // The slot count comes from VarBindCount, not from the message, so extra bindings in the
    // message are dropped and missing ones leave cleared slots.
    const std::span<SnmpVarBind> slots = response.Bindings();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SnmpVarBind& slot = slots[i];
        // On -1, the earlier slots are already filled, this one is cleared, and the later ones
        // keep their old contents.
        slot = SnmpVarBind{};
        if (i >= message.Bindings.size()) continue;
        const SnmpDecodedBinding& from = message.Bindings[i];
        const std::string oid = FormatSnmpOid(from.Name);
        // Both lengths are checked because a stepped-over value keeps its wire length without
        // bytes. A value of at most 1535 bytes leaves a zero byte behind it from the clearing.
        if (oid.size() >= slot.Oid.capacity() || from.Value.size() >= kSnmpBufferSize ||
            from.ValueLength >= static_cast<int32_t>(kSnmpBufferSize)) {
            return -1;
        }
        slot.Oid = oid;
        slot.ValueType = from.ValueType;
        slot.ValueLength = from.ValueLength;
        if (!from.Value.empty()) std::memcpy(slot.Value, from.Value.data(), from.Value.size());
    }
    return 0;
}

}  // namespace pdv
