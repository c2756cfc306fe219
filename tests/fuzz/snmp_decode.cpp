// Feeds datagrams to the SNMP decoder and the conversion into a response record, as every
// answer from the network goes, and writes each decoded message back: what the encoder writes
// must decode and come back the same. Seeds: corpus/snmp_decode (answers of a real agent). Run with
// a scratch folder first so that the seeds stay real answers:
//   fuzz_snmp_decode -max_total_time=600 scratch/ ../tests/fuzz/corpus/snmp_decode
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "discovery/snmp/SnmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pdv::SnmpMessage message;
    if (pdv::DecodeSnmpMessage(std::span(data, size), message) != 0) return 0;
    // Fewer, as many and more slots than bindings, as the program's callers have.
    static pdv::SnmpPduArray slots[3] = {pdv::SnmpAllocPdus(1, 1), pdv::SnmpAllocPdus(1, 2),
                                         pdv::SnmpAllocPdus(1, 8)};
    for (pdv::SnmpPduArray& pdu : slots) {
        if (pdv::ConvertSnmpResponse(message, 0x0100007F, pdu[0]) != 0) continue;
        for (const pdv::SnmpVarBind& b : pdu[0].Bindings()) {
            // Whatever was converted stays inside its fields.
            if (b.Oid.size() > 255 || b.ValueLength < 0 || b.ValueLength > 1535 ||
                b.Value[b.ValueLength] != 0) {
                __builtin_trap();
            }
        }
    }
    // Written back, a message takes the shortest forms; written once more, it stays as it is.
    std::vector<uint8_t> once(2 * size + 64), twice(once.size());
    std::size_t onceLength = 0, twiceLength = 0;
    if (pdv::EncodeSnmpMessage(message, once, onceLength) != 0) return 0;
    pdv::SnmpMessage again;
    if (pdv::DecodeSnmpMessage(std::span(once.data(), onceLength), again) != 0 ||
        pdv::EncodeSnmpMessage(again, twice, twiceLength) != 0 || twiceLength != onceLength ||
        std::memcmp(once.data(), twice.data(), onceLength) != 0) {
        __builtin_trap();
    }
    return 0;
}
