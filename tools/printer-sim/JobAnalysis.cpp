/*
 * Splits the bytes of one received job into the parts a printer sees and hashes each part.
 * AnalyzeJob strips a leading universal exit command, collects PJL lines up to ENTER LANGUAGE,
 * strips a trailing exit command and treats what lies between as payload. RepeatedBlockLength then
 * tests whether that payload is one block repeated, trying the DIRECTFILESIZE value first. Each
 * span keeps its offset into the original bytes and its SHA-256 in hex.
 */
#include "JobAnalysis.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "Sha256.h"

namespace pdv::sim {
namespace {

constexpr std::string_view kUel = "\x1B%-12345X";

bool HasAt(const std::vector<uint8_t>& bytes, std::size_t pos, std::string_view text) {
    return pos + text.size() <= bytes.size() &&
           std::memcmp(bytes.data() + pos, text.data(), text.size()) == 0;
}

// Only the text is upper-cased, so the prefix must be given in upper case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "@PJL ENTER LANGUAGE = PDF" gives "PDF". A line with no '=' or only blanks after it gives an
// empty string.
std::string ValueAfterEquals(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return {};
    std::string value = line.substr(eq + 1);
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(" \r");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// The first DIRECTFILESIZE whose value is wholly a decimal number wins. Otherwise 0, which
// repeats() never accepts.
std::size_t DirectFileSize(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (!StartsWithNoCase(line, "@PJL SET DIRECTFILESIZE")) continue;
        const std::string value = ValueAfterEquals(line);
        std::size_t n = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && ptr == value.data() + value.size()) return n;
    }
    return 0;
}

PayloadSpan Span(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t length) {
    return {offset, length, Sha256::Hex(bytes.data() + offset, length)};
}

}  // namespace

std::size_t RepeatedBlockLength(const uint8_t* data, std::size_t size, std::size_t hint) {
    // Data made of k copies of a block of length p is exactly the data that equals itself
    // shifted by p, with p dividing the size.
    auto repeats = [&](std::size_t p) {
        // "abcabc" with p = 3 compares "abc" with "abc" and repeats.
        return p && p < size && size % p == 0 && std::memcmp(data, data + p, size - p) == 0;
    };
    // The announced length is tried first even when a shorter one exists: "abababab" with hint 4
    // gives 4, that is two copies, not four.
    if (repeats(hint)) return hint;
    // Only divisors of the size can be block lengths: gather them in pairs up to the square root.
    std::vector<std::size_t> small, large;
    // For size 12, small holds 1,2,3 and large holds 12,6,4; the merge gives 1,2,3,4,6,12. The
    // size itself always fails repeats(), so the fallback is one copy.
    for (std::size_t d = 1; d * d <= size; ++d) {
        if (size % d) continue;
        small.push_back(d);
        if (d * d != size) large.push_back(size / d);
    }
    small.insert(small.end(), large.rbegin(), large.rend());
    for (std::size_t p : small)
        if (repeats(p)) return p;
    return size;
}

JobAnalysis AnalyzeJob(const std::vector<uint8_t>& bytes) {
    JobAnalysis job;
    std::size_t pos = 0;
    if (HasAt(bytes, 0, kUel)) {
        job.uelAtStart = true;
        pos = kUel.size();
    }
    while (job.pjlLines.size() < kMaxPjlLines && HasAt(bytes, pos, "@PJL")) {
        // The window allows kMaxPjlLine characters plus their line feed. A longer line has no feed
        // in view and ends the header.
        const std::size_t window = std::min(bytes.size() - pos, kMaxPjlLine + 1);
        const void* lf = std::memchr(bytes.data() + pos, '\n', window);
        if (!lf) break;  // an unfinished line is data, not header
        const auto end = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - bytes.data());
        std::string line(reinterpret_cast<const char*>(bytes.data() + pos), end - pos);
        pos = end + 1;
        const bool enter = StartsWithNoCase(line, "@PJL ENTER LANGUAGE");
        if (enter) job.language = ValueAfterEquals(line);
        job.pjlLines.push_back(std::move(line));
        // After ENTER LANGUAGE everything is payload, even text starting with @PJL.
        if (enter) break;
    }

    std::size_t end = bytes.size();
    // The closing command must lie wholly after the header: a job that is only one exit command
    // counts it as the opening one.
    if (end >= pos + kUel.size() && HasAt(bytes, end - kUel.size(), kUel)) {
        job.closingUel = true;
        end -= kUel.size();
    }
    job.payload = Span(bytes, pos, end - pos);

    // An empty payload gives block 0 and so one copy.
    const std::size_t block = job.payload.length
                                  ? RepeatedBlockLength(bytes.data() + pos, job.payload.length,
                                                        DirectFileSize(job.pjlLines))
                                  : 0;
    const std::size_t copies = block ? job.payload.length / block : 1;
    job.copies = copies;
    if (copies <= 1) {
        job.passes.push_back(job.payload);
    } else {
        // Only the first kMaxListedPasses blocks are hashed. copies keeps the full count.
        for (std::size_t i = 0; i < std::min(copies, kMaxListedPasses); ++i)
            job.passes.push_back(Span(bytes, pos + i * block, block));
    }
    return job;
}

}  // namespace pdv::sim
