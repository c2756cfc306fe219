#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Oid.h"

namespace pdv::sim {

enum SnmpTag : uint8_t {
    kTagInteger = 0x02,
    kTagOctetString = 0x04,
    kTagNull = 0x05,
    kTagOid = 0x06,
    kTagSequence = 0x30,
    kTagIpAddress = 0x40,
    kTagCounter = 0x41,
    kTagGauge = 0x42,
    kTagTimeTicks = 0x43,
    kPduGet = 0xA0,
    kPduGetNext = 0xA1,
    kPduResponse = 0xA2,
    kPduSet = 0xA3,
};

enum SnmpError : int32_t {
    kNoError = 0,
    kTooBig = 1,
    kNoSuchName = 2,
};

// A value of any type the agent holds; which field counts depends on tag. Unknown tags from a
// request keep their content bytes so they can be echoed.
struct SnmpValue {
    uint8_t tag = kTagNull;
    int64_t number = 0;  // INTEGER (signed 32) and the unsigned 32-bit types
    std::string bytes;   // OCTET STRING, IpAddress, unknown types
    Oid oid;             // OBJECT IDENTIFIER

    bool operator==(const SnmpValue&) const = default;
};

struct SnmpVarBind {
    Oid name;
    SnmpValue value;
};

struct SnmpMessage {
    int32_t version = 0;
    std::string community;
    uint8_t pduType = kPduResponse;
    int32_t requestId = 0;
    int32_t errorStatus = 0;
    int32_t errorIndex = 0;
    std::vector<SnmpVarBind> varBinds;
};

// Whole-datagram decode: every element must be well formed and fill its parent exactly.
// Trap PDUs and anything that is not the common request/response layout are refused.
std::optional<SnmpMessage> DecodeSnmpMessage(const uint8_t* data, std::size_t size);
std::string EncodeSnmpMessage(const SnmpMessage& message);
std::string EncodeSnmpValue(const SnmpValue& value);

}  // namespace pdv::sim
