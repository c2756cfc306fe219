#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"

namespace pdv {

namespace {

// Lengths above this cannot be written in the 0x82 form; no message gets near it.
constexpr std::size_t kMaxLength = 0xFFFF;

// How a header writes its length: in the fewest bytes, or always 0x82 and two bytes (the message
// and binding headers of the program's requests: what peers of the program have always seen).
enum class LengthForm { Shortest, Fixed };

std::size_t HeaderSize(LengthForm form, std::size_t length) {
    if (form == LengthForm::Fixed || length >= 256) return 4;
    return length < 128 ? 2 : 3;
}

std::size_t ElementSize(LengthForm form, std::size_t length) {
    return HeaderSize(form, length) + length;
}

// The content bytes of a number, made once, then measured and written.
struct NumberContent {
    uint8_t Bytes[5] = {};
    uint8_t Size = 0;
};

NumberContent FromBigEndian(const uint8_t* be, std::size_t count) {
    NumberContent n;
    std::memcpy(n.Bytes, be, count);
    n.Size = static_cast<uint8_t>(count);
    return n;
}

// Two's complement, leading bytes dropped while the top nine bits agree.
NumberContent SignedContent(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t be[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::size_t skip = 0;
    while (skip < 3 && ((be[skip] == 0x00 && !(be[skip + 1] & 0x80)) ||
                        (be[skip] == 0xFF && (be[skip + 1] & 0x80)))) {
        ++skip;
    }
    return FromBigEndian(be + skip, 4 - skip);
}

// Unsigned: leading zero bytes dropped, one 0x00 put back when the top bit would read as a sign.
NumberContent UnsignedContent(uint32_t v) {
    const uint8_t be[5] = {0x00, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::size_t skip = 1;
    while (skip < 4 && be[skip] == 0x00) ++skip;
    if (be[skip] & 0x80) --skip;
    return FromBigEndian(be + skip, 5 - skip);
}

// The subidentifiers of a name, or of an OID value kept as little-endian 32-bit numbers.
class SubIds {
  public:
    SubIds() = default;
    explicit SubIds(std::span<const uint32_t> ids) : ids_(ids.data()), count_(ids.size()) {}
    explicit SubIds(std::span<const uint8_t> littleEndian)
        : bytes_(littleEndian.data()), count_(littleEndian.size() / 4) {}

    std::size_t size() const { return count_; }
    uint32_t operator[](std::size_t i) const {
        if (ids_) return ids_[i];
        const uint8_t* b = bytes_ + 4 * i;
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }

  private:
    const uint32_t* ids_ = nullptr;
    const uint8_t* bytes_ = nullptr;
    std::size_t count_ = 0;
};

std::size_t Base128Size(uint64_t value) {
    std::size_t n = 1;
    while (value >>= 7) ++n;
    return n;
}

// The first content byte holds the first two subidentifiers; fewer than two write one 0x00.
std::size_t OidContentSize(const SubIds& ids) {
    if (ids.size() < 2) return 1;
    std::size_t n = Base128Size(40ull * ids[0] + ids[1]);
    for (std::size_t i = 2; i < ids.size(); ++i) n += Base128Size(ids[i]);
    return n;
}

// One value element: its tag and the content it is written from.
struct ValueContent {
    enum class Kind { Null, Number, Octets, Oid };
    Kind What = Kind::Null;
    uint8_t Tag = kSnmpNull;
    NumberContent Number;
    std::span<const uint8_t> Octets;
    SubIds Oid;
    std::size_t Size = 0;
};

// value holds the bytes as the records keep them (numbers as four little-endian bytes). False for
// a type the program never sends.
bool MakeValue(uint8_t type, std::span<const uint8_t> value, ValueContent& out) {
    uint32_t number = 0;
    for (std::size_t i = 0; i < value.size() && i < 4; ++i) number |= uint32_t{value[i]} << 8 * i;
    out = ValueContent{};
    out.Tag = type;
    switch (type) {
        case 0:
        case kSnmpNull:
            out.Tag = kSnmpNull;
            return true;
        case kSnmpInteger:
            out.What = ValueContent::Kind::Number;
            out.Number = SignedContent(static_cast<int32_t>(number));
            out.Size = out.Number.Size;
            return true;
        case kSnmpCounter:
        case kSnmpGauge:
        case kSnmpTimeTicks:
            out.What = ValueContent::Kind::Number;
            out.Number = UnsignedContent(number);
            out.Size = out.Number.Size;
            return true;
        case kSnmpOctetString:
        case kSnmpIpAddress:
            out.What = ValueContent::Kind::Octets;
            out.Octets = value;
            out.Size = value.size();
            return true;
        case kSnmpObjectId:
            if (value.size() / 4 > kSnmpMaxSubIds) return false;
            out.What = ValueContent::Kind::Oid;
            out.Oid = SubIds(value);
            out.Size = OidContentSize(out.Oid);
            return true;
        default:
            return false;
    }
}

// One binding with the content lengths of its name, its value and itself.
struct MeasuredBinding {
    SubIds Name;
    std::size_t NameSize = 0;
    ValueContent Value;
    std::size_t Size = 0;
};

MeasuredBinding Measure(SubIds name, const ValueContent& value) {
    MeasuredBinding b{name, OidContentSize(name), value, 0};
    b.Size = ElementSize(LengthForm::Shortest, b.NameSize) +
             ElementSize(LengthForm::Shortest, value.Size);
    return b;
}

// Everything of a message but its bindings, which the caller measures.
struct MessageFields {
    LengthForm MessageAndBindings = LengthForm::Shortest;
    std::string_view Community;
    uint8_t PduTag = 0;
    int32_t RequestId = 0;
    int32_t ErrorStatus = 0;
    int32_t ErrorIndex = 0;
};

// Writes forward into a buffer known to hold the whole message.
class BerWriter {
  public:
    explicit BerWriter(uint8_t* out) : out_(out) {}

    void Header(uint8_t tag, LengthForm form, std::size_t length) {
        *out_++ = tag;
        switch (HeaderSize(form, length)) {
            case 2:
                *out_++ = static_cast<uint8_t>(length);
                break;
            case 3:
                *out_++ = 0x81;
                *out_++ = static_cast<uint8_t>(length);
                break;
            default:
                *out_++ = 0x82;
                *out_++ = static_cast<uint8_t>(length >> 8);
                *out_++ = static_cast<uint8_t>(length);
        }
    }

    void Bytes(std::span<const uint8_t> bytes) {
        if (!bytes.empty()) std::memcpy(out_, bytes.data(), bytes.size());
        out_ += bytes.size();
    }

    void Number(uint8_t tag, const NumberContent& n) {
        Header(tag, LengthForm::Shortest, n.Size);
        Bytes({n.Bytes, n.Size});
    }

    void Oid(const SubIds& ids, std::size_t size) {
        Header(kSnmpObjectId, LengthForm::Shortest, size);
        if (ids.size() < 2) {
            *out_++ = 0x00;
            return;
        }
        Base128(40ull * ids[0] + ids[1]);
        for (std::size_t i = 2; i < ids.size(); ++i) Base128(ids[i]);
    }

    void Value(const ValueContent& v) {
        switch (v.What) {
            case ValueContent::Kind::Null:
                Header(v.Tag, LengthForm::Shortest, 0);
                break;
            case ValueContent::Kind::Number:
                Number(v.Tag, v.Number);
                break;
            case ValueContent::Kind::Octets:
                Header(v.Tag, LengthForm::Shortest, v.Size);
                Bytes(v.Octets);
                break;
            case ValueContent::Kind::Oid:
                Oid(v.Oid, v.Size);
                break;
        }
    }

    uint8_t* end() const { return out_; }

  private:
    void Base128(uint64_t value) {
        for (std::size_t shift = 7 * (Base128Size(value) - 1); shift > 0; shift -= 7) {
            *out_++ = static_cast<uint8_t>((value >> shift) & 0x7F) | 0x80;
        }
        *out_++ = static_cast<uint8_t>(value & 0x7F);
    }

    uint8_t* out_;
};

// Measures the whole message, refuses it before writing anything when it is too long for its
// headers or for buffer, then writes it front to back.
int Write(const MessageFields& m, std::span<const MeasuredBinding> bindings,
          std::span<uint8_t> buffer, std::size_t& length) {
    const LengthForm outer = m.MessageAndBindings, shortest = LengthForm::Shortest;
    const NumberContent version = SignedContent(0), id = SignedContent(m.RequestId),
                        status = SignedContent(m.ErrorStatus), index = SignedContent(m.ErrorIndex);
    std::size_t list = 0;
    for (const MeasuredBinding& b : bindings) list += ElementSize(outer, b.Size);
    const std::size_t pdu = ElementSize(shortest, id.Size) + ElementSize(shortest, status.Size) +
                            ElementSize(shortest, index.Size) + ElementSize(shortest, list);
    const std::size_t message = ElementSize(shortest, version.Size) +
                                ElementSize(shortest, m.Community.size()) +
                                ElementSize(shortest, pdu);
    // Every inner length is below the message's, so this one check covers all headers.
    if (message > kMaxLength) return -1;
    const std::size_t total = ElementSize(outer, message);
    if (total > buffer.size()) return -1;

    BerWriter w(buffer.data());
    w.Header(0x30, outer, message);
    w.Number(kSnmpInteger, version);
    w.Header(kSnmpOctetString, shortest, m.Community.size());
    w.Bytes({reinterpret_cast<const uint8_t*>(m.Community.data()), m.Community.size()});
    w.Header(m.PduTag, shortest, pdu);
    w.Number(kSnmpInteger, id);
    w.Number(kSnmpInteger, status);
    w.Number(kSnmpInteger, index);
    w.Header(0x30, shortest, list);
    for (const MeasuredBinding& b : bindings) {
        w.Header(0x30, outer, b.Size);
        w.Oid(b.Name, b.NameSize);
        w.Value(b.Value);
    }
    length = static_cast<std::size_t>(w.end() - buffer.data());
    return 0;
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
    const std::span<const SnmpVarBind> slots = request.Bindings();
    // Room for every name at its longest, so that the views into it stay put.
    std::vector<uint32_t> names;
    names.reserve(slots.size() * kSnmpMaxSubIds);
    std::vector<uint32_t> parsed;
    std::vector<MeasuredBinding> bindings;
    bindings.reserve(slots.size());
    for (const SnmpVarBind& slot : slots) {
        if (!ParseSnmpOid(slot.Oid.view(), parsed)) return -1;
        if (slot.ValueLength < 0 || slot.ValueLength > kSnmpMaxValueLength) return -1;
        ValueContent value;
        if (!MakeValue(slot.ValueType, {slot.Value, static_cast<std::size_t>(slot.ValueLength)},
                       value)) {
            return -1;
        }
        const std::size_t at = names.size();
        names.insert(names.end(), parsed.begin(), parsed.end());
        bindings.push_back(Measure(SubIds(std::span(names).subspan(at)), value));
    }
    const MessageFields fields{
        LengthForm::Fixed, request.Community.view(), request.PduType, requestId, 0, 0};
    return Write(fields, bindings, buffer, length);
}

int EncodeSnmpMessage(const SnmpMessage& message, std::span<uint8_t> buffer, std::size_t& length) {
    std::vector<MeasuredBinding> bindings;
    bindings.reserve(message.Bindings.size());
    for (const SnmpDecodedBinding& b : message.Bindings) {
        ValueContent value;
        if (!MakeValue(b.ValueType, b.Value, value)) return -1;
        bindings.push_back(Measure(SubIds(b.Name), value));
    }
    const MessageFields fields{LengthForm::Shortest, message.Community,   message.PduTag,
                               message.RequestId,    message.ErrorStatus, message.ErrorIndex};
    return Write(fields, bindings, buffer, length);
}

}  // namespace pdv
