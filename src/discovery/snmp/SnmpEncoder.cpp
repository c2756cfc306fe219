#include <bit>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"

namespace pdv {

namespace {

// Lengths above this cannot be written in the 0x82 form; no message gets near it.
constexpr std::size_t kMaxLength = 0xFFFF;

using Bytes = std::vector<uint8_t>;

// Writes one element at a time; any length that cannot be written marks the whole message bad.
class BerWriter {
  public:
    bool ok() const { return ok_; }

    // tag, the length in the fewest of the three forms, content.
    Bytes Short(uint8_t tag, const Bytes& content) {
        const std::size_t n = content.size();
        if (n < 128) return Element(tag, {static_cast<uint8_t>(n)}, content);
        if (n < 256) return Element(tag, {0x81, static_cast<uint8_t>(n)}, content);
        return Fixed(tag, content);
    }

    // tag, always 0x82 and two length bytes, content: what peers of the program have always seen.
    Bytes Fixed(uint8_t tag, const Bytes& content) {
        const std::size_t n = content.size();
        if (n > kMaxLength) ok_ = false;
        return Element(tag, {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}, content);
    }

  private:
    static Bytes Element(uint8_t tag, std::initializer_list<uint8_t> length, const Bytes& content) {
        Bytes out;
        out.reserve(1 + length.size() + content.size());
        out.push_back(tag);
        for (uint8_t b : length) out.push_back(b);
        for (uint8_t b : content) out.push_back(b);
        return out;
    }

    bool ok_ = true;
};

Bytes Concat(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts) {
        for (uint8_t b : *p) out.push_back(b);
    }
    return out;
}

// Two's complement, leading bytes dropped while the top nine bits agree.
Bytes SignedContent(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t be[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::size_t skip = 0;
    while (skip < 3 && ((be[skip] == 0x00 && !(be[skip + 1] & 0x80)) ||
                        (be[skip] == 0xFF && (be[skip + 1] & 0x80)))) {
        ++skip;
    }
    return Bytes(be + skip, be + 4);
}

// Unsigned: leading zero bytes dropped, one 0x00 put back when the top bit would read as a sign.
Bytes UnsignedContent(uint32_t v) {
    const uint8_t be[5] = {0x00, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::size_t skip = 1;
    while (skip < 4 && be[skip] == 0x00) ++skip;
    if (be[skip] & 0x80) --skip;
    return Bytes(be + skip, be + 5);
}

void AppendBase128(Bytes& out, uint64_t value) {
    uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

Bytes OidContent(std::span<const uint32_t> subIds) {
    if (subIds.size() < 2) return Bytes{0x00};
    Bytes out;
    AppendBase128(out, 40ull * subIds[0] + subIds[1]);
    for (std::size_t i = 2; i < subIds.size(); ++i) AppendBase128(out, subIds[i]);
    return out;
}

bool ValueElement(BerWriter& w, const SnmpVarBind& binding, Bytes& out) {
    if (binding.ValueLength < 0 || binding.ValueLength > kSnmpMaxValueLength) return false;
    const std::size_t length = static_cast<std::size_t>(binding.ValueLength);
    switch (binding.ValueType) {
        case 0:
        case kSnmpNull:
            out = w.Short(kSnmpNull, {});
            return true;
        case kSnmpInteger:
            out = w.Short(kSnmpInteger, SignedContent(static_cast<int32_t>(binding.Number())));
            return true;
        case kSnmpCounter:
        case kSnmpGauge:
        case kSnmpTimeTicks:
            out = w.Short(binding.ValueType, UnsignedContent(binding.Number()));
            return true;
        case kSnmpOctetString:
        case kSnmpIpAddress:
            out = w.Short(binding.ValueType, Bytes(binding.Value, binding.Value + length));
            return true;
        case kSnmpObjectId: {
            if (length / 4 > kSnmpMaxSubIds) return false;
            std::vector<uint32_t> subIds(length / 4);
            std::memcpy(subIds.data(), binding.Value, subIds.size() * 4);  // little-endian host
            out = w.Short(kSnmpObjectId, OidContent(subIds));
            return true;
        }
        default:
            return false;  // a type the program never sends
    }
}

}  // namespace

int32_t NextSnmpRequestId() {
    thread_local uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

int EncodeSnmpMessage(const SnmpPdu& request, int32_t requestId, std::span<uint8_t> buffer,
                      std::size_t& length) {
    static_assert(std::endian::native == std::endian::little, "values are kept little-endian");
    BerWriter w;
    Bytes list;
    std::vector<uint32_t> subIds;
    for (const SnmpVarBind& binding : request.Bindings()) {
        if (!ParseSnmpOid(binding.Oid.view(), subIds)) return -1;
        Bytes value;
        if (!ValueElement(w, binding, value)) return -1;
        const Bytes name = w.Short(kSnmpObjectId, OidContent(subIds));
        const Bytes one = w.Fixed(0x30, Concat({&name, &value}));
        list.insert(list.end(), one.begin(), one.end());
    }
    const Bytes id = w.Short(kSnmpInteger, SignedContent(requestId));
    const Bytes zero = w.Short(kSnmpInteger, SignedContent(0));
    const Bytes bindings = w.Short(0x30, list);
    const Bytes pdu = w.Short(request.PduType, Concat({&id, &zero, &zero, &bindings}));
    const std::string_view community = request.Community.view();
    const Bytes version = zero;
    const Bytes name = w.Short(kSnmpOctetString, Bytes(community.begin(), community.end()));
    const Bytes message = w.Fixed(0x30, Concat({&version, &name, &pdu}));
    if (!w.ok() || message.size() > buffer.size()) return -1;
    std::memcpy(buffer.data(), message.data(), message.size());
    length = message.size();
    return 0;
}

}  // namespace pdv
