#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "discovery/snmp/SnmpPdu.h"

namespace pdv {

// The next request-id of the calling thread: a linear congruential generator that is never
// seeded, so a thread's first request carries 41. Values run from 0 to 32767.
int32_t NextSnmpRequestId();

// Writes an SNMPv1 message for request with the given request-id into buffer. Returns 0 and the
// length used, or -1 when the request is invalid or the message does not fit.
int EncodeSnmpMessage(const SnmpPdu& request, int32_t requestId, std::span<uint8_t> buffer,
                      std::size_t& length);

// One binding of a decoded message, its value already in the form SnmpVarBind keeps.
struct SnmpDecodedBinding {
    std::vector<uint32_t> Name;
    uint8_t ValueType = 0;
    int32_t ValueLength = 0;
    std::vector<uint8_t> Value;
};

// A syntactically checked SNMPv1 message.
struct SnmpMessage {
    std::string Community;
    uint8_t PduTag = 0;
    int32_t RequestId = 0;
    int32_t ErrorStatus = 0;
    int32_t ErrorIndex = 0;
    std::vector<SnmpDecodedBinding> Bindings;
};

// Writes a decoded message back as an agent would have sent it: every length in its shortest
// form, the PDU tag, request-id and error fields as decoded. Returns 0 and the length used, or -1
// when a value was stepped over in decoding (its content is not kept) or the message does not
// fit; a name of fewer than two subidentifiers comes back as 0.0.
int EncodeSnmpMessage(const SnmpMessage& message, std::span<uint8_t> buffer, std::size_t& length);

// Decodes one datagram. Returns 0, or -1 when any header, length or field is malformed, the
// version is not 0, or a limit is exceeded; nothing outside bytes is ever read.
int DecodeSnmpMessage(std::span<const uint8_t> bytes, SnmpMessage& message);

// Fills response from a decoded message: sender, community, error fields and the first
// VarBindCount bindings (slots beyond those the message carries are cleared). Returns -1 when a
// binding's OID text would exceed 255 characters or its value the value field.
int ConvertSnmpResponse(const SnmpMessage& message, uint32_t sourceAddress, SnmpPdu& response);

}  // namespace pdv
