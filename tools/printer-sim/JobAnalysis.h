#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pdv::sim {

struct PayloadSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string sha256;
};

// What a printer makes of the bytes of one connection: the universal exit command, the block of
// PJL lines up to ENTER LANGUAGE, the document data, and whether the job was closed again.
struct JobAnalysis {
    bool uelAtStart = false;
    std::vector<std::string> pjlLines;  // without their line feed
    std::string language;               // value of ENTER LANGUAGE, empty when none came
    PayloadSpan payload;
    // The data split into identical copies when it is one block sent several times in a row
    // (collated copies without a disk); a single entry otherwise.
    std::vector<PayloadSpan> passes;
    std::size_t copies = 1;  // may exceed the passes listed
    bool closingUel = false;
};

// Header lines are at most this long and this many; beyond that the rest counts as data.
inline constexpr std::size_t kMaxPjlLine = 4096;
inline constexpr std::size_t kMaxPjlLines = 1000;
// Beyond this many copies only the count is worth recording.
inline constexpr std::size_t kMaxListedPasses = 256;

JobAnalysis AnalyzeJob(const std::vector<uint8_t>& bytes);

// The number of identical copies the data consists of, preferring the copy length the header
// announces (DIRECTFILESIZE) and otherwise taking the shortest repeating block.
std::size_t RepeatedBlockLength(const uint8_t* data, std::size_t size, std::size_t hint);

}  // namespace pdv::sim
