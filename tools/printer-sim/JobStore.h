#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JobAnalysis.h"

namespace pdv::sim {

// How a print connection ended.
enum class JobEnd {
    kClosed,        // the sender closed its side
    kReset,         // the sender reset the connection
    kPrinterReset,  // this printer reset it on purpose (reset-after)
    kStopped,       // the simulator stopped while the connection was open
};

const char* JobEndName(JobEnd end);

struct ReceivedJob {
    std::string printer;
    std::string address;
    std::string peer;  // "address:port" of the sender
    std::vector<uint8_t> bytes;
    std::size_t discarded = 0;   // further bytes received and not kept (print discard)
    std::size_t replyBytes = 0;  // bytes this printer wrote back
    JobEnd end = JobEnd::kClosed;
};

// The output folder: job-NNNNNN.bin holds what one connection carried, job-NNNNNN.json its
// record. Both are complete before a job is counted; the record is written to a temporary name
// and renamed, so whoever polls the folder never reads half a record.
class JobStore {
  public:
    explicit JobStore(std::string folder) : folder_(std::move(folder)) {}

    // Writes the job and returns its number (from 1), or 0 when the files could not be written.
    int Store(const ReceivedJob& job);

    std::size_t Count() const { return records_.size(); }
    // Numbers of the jobs of one printer (all printers for an empty name).
    std::vector<int> Numbers(const std::string& printer) const;
    // The record as one line of JSON, or empty for an unknown number.
    const std::string& Record(int number) const;
    const std::string& Folder() const { return folder_; }

  private:
    struct Entry {
        std::string printer;
        std::string json;
    };
    std::string folder_;
    std::vector<Entry> records_;
};

std::string JobRecordJson(int number, const std::string& binFile, const ReceivedJob& job,
                          const JobAnalysis& analysis);
// Every byte outside printable ASCII is written as \u00XX, so the record is plain ASCII and a
// reader gets the PJL bytes back exactly.
std::string JsonString(const std::string& text);

}  // namespace pdv::sim
