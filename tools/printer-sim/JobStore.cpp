/*
 * Saves each received job as two files in folder_ and keeps its JSON record in memory. Store
 * numbers jobs from 1 by the count of records held and writes the raw bytes to job-NNNNNN.bin. It
 * writes the one-line record, built by JobRecordJson from the job and AnalyzeJob's result, to
 * job-NNNNNN.json. Numbers and Record answer later queries from records_ by that number.
 */
#include "JobStore.h"

#include <cstdio>
#include <fstream>

namespace pdv::sim {
namespace {

std::string SpanJson(const PayloadSpan& span) {
    return "{\"offset\":" + std::to_string(span.offset) +
           ",\"length\":" + std::to_string(span.length) + ",\"sha256\":\"" + span.sha256 + "\"}";
}

bool WriteFile(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    // The stream is checked after close, so a failing final flush also counts as failure.
    return static_cast<bool>(out);
}

}  // namespace

const char* JobEndName(JobEnd end) {
    switch (end) {
        case JobEnd::kClosed:
            return "closed";
        case JobEnd::kReset:
            return "reset";
        case JobEnd::kPrinterReset:
            return "printer-reset";
        case JobEnd::kStopped:
            return "stopped";
    }
    // Reached only for a value outside the enumerators.
    return "closed";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JobRecordJson(int number, const std::string& binFile, const ReceivedJob& job,
                          const JobAnalysis& a) {
    std::string pjl;
    for (const auto& line : a.pjlLines) pjl += (pjl.empty() ? "" : ",") + JsonString(line);
    std::string passes;
    for (const auto& span : a.passes) passes += (passes.empty() ? "" : ",") + SpanJson(span);
    return "{\"job\":" + std::to_string(number) + ",\"printer\":" + JsonString(job.printer) +
           ",\"address\":" + JsonString(job.address) + ",\"peer\":" + JsonString(job.peer) +
           ",\"file\":" + JsonString(binFile) +
           ",\"bytes\":" + std::to_string(job.bytes.size() + job.discarded) +
           ",\"uel_at_start\":" + (a.uelAtStart ? "true" : "false") + ",\"pjl\":[" + pjl +
           "],\"language\":" + JsonString(a.language) + ",\"payload\":" + SpanJson(a.payload) +
           ",\"copies\":" + std::to_string(a.copies) + ",\"passes\":[" + passes +
           "],\"closing_uel\":" + (a.closingUel ? "true" : "false") +
           ",\"reply_bytes\":" + std::to_string(job.replyBytes) + ",\"end\":\"" +
           JobEndName(job.end) + "\"}";
}

int JobStore::Store(const ReceivedJob& job) {
    // A failed write adds no record, so the next job gets the same number and truncates the same
    // files.
    const int number = static_cast<int>(records_.size()) + 1;
    char base[32];
    // Gives job-000007; numbers above 999999 simply grow wider.
    std::snprintf(base, sizeof base, "job-%06d", number);
    const std::string bin = std::string(base) + ".bin";
    const std::string json = JobRecordJson(number, bin, job, AnalyzeJob(job.bytes));
    const std::string jsonPath = folder_ + "/" + base + ".json";
    // Writing to a temporary name and renaming means the folder holds either no .json or a
    // complete one. The .bin is written first.
    const std::string temporary = jsonPath + ".tmp";
    const std::string line = json + "\n";
    if (!WriteFile(folder_ + "/" + bin, reinterpret_cast<const char*>(job.bytes.data()),
                   job.bytes.size()) ||
        !WriteFile(temporary, line.data(), line.size()) ||
        std::rename(temporary.c_str(), jsonPath.c_str()) != 0) {
        std::fprintf(stderr, "printer-sim: cannot write %s in %s\n", base, folder_.c_str());
        // 0 is never a job number.
        return 0;
    }
    records_.push_back({job.printer, json});
    return number;
}

std::vector<int> JobStore::Numbers(const std::string& printer) const {
    std::vector<int> numbers;
    // An empty printer name matches every record.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (printer.empty() || records_[i].printer == printer)
            numbers.push_back(static_cast<int>(i + 1));
    return numbers;
}

const std::string& JobStore::Record(int number) const {
    static const std::string kNone;
    // Out of range gives a static empty string that lives as long as the program.
    if (number < 1 || static_cast<std::size_t>(number) > records_.size()) return kNone;
    return records_[static_cast<std::size_t>(number) - 1].json;
}

}  // namespace pdv::sim
