// Everything the virtual printer takes from others: SNMP datagrams, print jobs and setting lines.
// The first byte picks the reader; a decoded message must survive encoding and decoding again.
#include <cstdlib>

#include "JobAnalysis.h"
#include "JobStore.h"
#include "MibTree.h"
#include "PrinterProfile.h"
#include "SimPrinter.h"

using namespace pdv::sim;

namespace {

// Any datagram that decodes must re-encode and decode again to the same request id and variable
// bindings, or the run aborts so the fuzzer records the input. The static tree is built once and
// reused by every input.
void Datagram(const uint8_t* data, std::size_t size) {
    static const MibTree mib = BuildMib(PrinterProfile{});
    auto message = DecodeSnmpMessage(data, size);
    if (!message) return;
    const std::string again = EncodeSnmpMessage(*message);
    auto reread = DecodeSnmpMessage(reinterpret_cast<const uint8_t*>(again.data()), again.size());
    if (!reread || reread->requestId != message->requestId ||
        reread->varBinds.size() != message->varBinds.size())
        std::abort();
    for (std::size_t i = 0; i < message->varBinds.size(); ++i)
        if (reread->varBinds[i].name != message->varBinds[i].name ||
            !(reread->varBinds[i].value == message->varBinds[i].value))
            std::abort();
    // The answer is encoded only to exercise the encoder; the result is discarded.
    if (auto answer = AnswerRequest(mib, "public", *message, kMaxAnswerSize))
        EncodeSnmpMessage(*answer);
}

void Job(const uint8_t* data, std::size_t size) {
    ReceivedJob job;
    job.bytes.assign(data, data + size);
    const JobAnalysis analysis = AnalyzeJob(job.bytes);
    // The analyzed payload must lie within the job's own bytes.
    if (analysis.payload.offset + analysis.payload.length > size) std::abort();
    JobRecordJson(1, "job-000001.bin", job, analysis);
}

void SettingLine(const uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    // Splits at the first space, with the key before it and the rest as the value; with no space
    // the whole line is the key and the value is empty.
    const auto blank = line.find(' ');
    PrinterProfile profile;
    profile.Apply(line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1));
    BuildMib(profile);
    // ApplyObjectLine gets a fresh empty tree, so each line is tried on its own.
    MibTree mib;
    ApplyObjectLine(mib, line);
}

}  // namespace

// Empty input is skipped. The first byte modulo 3 picks the reader, and only the remaining bytes
// reach it; a first byte of 4 sends the rest to Job.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0:
            Datagram(data + 1, size - 1);
            break;
        case 1:
            Job(data + 1, size - 1);
            break;
        default:
            SettingLine(data + 1, size - 1);
            break;
    }
    return 0;
}
