/*
 * Indexes a private-profile text in several passes over the same lines. ForEachLine classifies
 * each line, the constructor counts headers, BuildSections keeps the first section of each name
 * and counts its key lines, and BuildKeys turns those counts into per-section key tables.
 * Section::slotCount holds a key-line count between the two passes and a table size afterwards, so
 * BuildKeys must follow BuildSections. Both tables hold only offsets into text_, and Find cuts the
 * value out of the text when asked.
 */
#include "platform/store/IniDocument.h"

#include <cstdint>

namespace pdv {
namespace {

enum class Line { Header, Key };

// Only ASCII letters fold; other bytes, UTF-8 included, must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Dropping '\r' lets CR LF text read like LF text.
std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    // Only one matching pair goes: "''x''" gives "'x'". A lone quote or a mismatched pair stays.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

uint32_t HashNoCase(std::string_view s) {
    // Hashing the folded bytes gives equal hashes to names that EqualNoCase calls equal.
    uint32_t hash = 2166136261u;
    for (char c : s) hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 16777619u;
    return hash;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Slots for count names: a third of them stay free, so that probes stay short.
std::size_t TableSize(std::size_t count) {
    // Four names get 4 + 2 + 1 = 7 slots. A table for one or more names always keeps a free slot,
    // and that free slot ends every probe loop.
    return count == 0 ? 0 : count + count / 2 + 1;
}

// The slot a hash starts probing at, within a table of size slots.
std::size_t FirstProbe(uint32_t hash, std::size_t size) {
    // Multiply-shift maps the hash onto [0, size): hash 0x80000000 in 7 slots starts at (2^31 * 7)
    // >> 32 = 3.
    return static_cast<std::size_t>((static_cast<uint64_t>(hash) * size) >> 32);
}

}  // namespace

template <class Visit>
void IniDocument::ForEachLine(Visit visit) const {
    const std::string_view text = text_;
    // A leading UTF-8 byte-order mark is skipped.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string_view line = TrimBlanks(text.substr(at, eol - at));
        // Offsets point past leading blanks, so a header's start is its '[' and a key line's start
        // is the key's first character.
        const auto start = static_cast<uint32_t>(line.data() - text.data());
        at = eol + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A '[' line without ']' is not visited at all, so keys after it count toward the
            // section before it.
            if (line.find(']') != std::string_view::npos) visit(Line::Header, start);
        } else if (line.find('=') != std::string_view::npos) {
            visit(Line::Key, start);
        }
    }
}

// The line holds a ']' and an '=' respectively (ForEachLine hands out no other), so the first one
// found from its start is its own.
std::string_view IniDocument::SectionName(uint32_t header) const {
    // Text after the first ']' is ignored: "[a]b]" names "a".
    const std::size_t close = text_.find(']', header);
    return TrimBlanks(std::string_view(text_).substr(header + 1, close - header - 1));
}

std::string_view IniDocument::KeyOf(uint32_t line) const {
    // A line such as "=x" has the empty key.
    return TrimBlanks(std::string_view(text_).substr(line, text_.find('=', line) - line));
}

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
    // Swapping with an empty string also frees the oversized buffer.
    if (text_.size() > kLargestText) std::string().swap(text_);
    std::size_t headers = 0;
    // This first pass only counts headers, so the section table is sized once.
    ForEachLine([&](Line kind, uint32_t) { headers += kind == Line::Header; });
    BuildSections(headers);
    BuildKeys();
}

// Keeps the first section of each name and counts the key lines under it.
void IniDocument::BuildSections(std::size_t headers) {
    sectionSlots_.assign(TableSize(headers), 0);
    Section* current = nullptr;
    ForEachLine([&](Line kind, uint32_t start) {
        if (kind == Line::Key) {
            // Keys before any header, or under a duplicate section, find current null and are
            // dropped.
            if (current) ++current->slotCount;
            return;
        }
        const std::string_view name = SectionName(start);
        current = nullptr;
        for (std::size_t i = FirstProbe(HashNoCase(name), sectionSlots_.size());;
             i = (i + 1) % sectionSlots_.size()) {
            if (sectionSlots_[i] == 0) {
                sections_.push_back(Section{start, 0, 0});
                // Index plus one, so that zero marks a free slot.
                sectionSlots_[i] = static_cast<uint32_t>(sections_.size());
                current = &sections_.back();
                return;
            }
            // A later section of the same name leaves current null, so none of its keys count.
            if (EqualNoCase(SectionName(sections_[sectionSlots_[i] - 1].header), name)) return;
        }
    });
}

// Gives each kept section a key table of its own and fills it, the first of each key winning.
void IniDocument::BuildKeys() {
    std::size_t total = 0;
    for (Section& section : sections_) {
        // Tables lie back to back in file order: sections with 2 and 0 key lines get 4 and 0
        // slots, at offsets 0 and 4.
        section.firstSlot = static_cast<uint32_t>(total);
        section.slotCount = static_cast<uint32_t>(TableSize(section.slotCount));
        total += section.slotCount;
    }
    keySlots_.assign(total, 0);
    std::size_t next = 0;  // sections_ are in file order
    const Section* current = nullptr;
    ForEachLine([&](Line kind, uint32_t start) {
        if (kind == Line::Header) {
            // The same walk meets kept sections in file order, so matching the next one's header
            // offset tells a kept header from a duplicate.
            const bool kept = next < sections_.size() && sections_[next].header == start;
            current = kept ? &sections_[next++] : nullptr;
            return;
        }
        if (!current) return;
        const std::string_view key = KeyOf(start);
        uint32_t* slots = keySlots_.data() + current->firstSlot;
        for (std::size_t i = FirstProbe(HashNoCase(key), current->slotCount);;
             i = (i + 1) % current->slotCount) {
            if (slots[i] == 0) {
                slots[i] = start + 1;
                return;
            }
            // An earlier line with the same key keeps its slot.
            if (EqualNoCase(KeyOf(slots[i] - 1), key)) return;
        }
    });
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
    if (sectionSlots_.empty()) return nullptr;
    for (std::size_t i = FirstProbe(HashNoCase(name), sectionSlots_.size());;
         i = (i + 1) % sectionSlots_.size()) {
        // A free slot ends the probe: the name is absent.
        if (sectionSlots_[i] == 0) return nullptr;
        const Section& section = sections_[sectionSlots_[i] - 1];
        if (EqualNoCase(SectionName(section.header), name)) return &section;
    }
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const Section* found = FindSection(section);
    // A section without key lines has no table to probe.
    if (!found || found->slotCount == 0) return std::nullopt;
    const uint32_t* slots = keySlots_.data() + found->firstSlot;
    for (std::size_t i = FirstProbe(HashNoCase(key), found->slotCount);;
         i = (i + 1) % found->slotCount) {
        if (slots[i] == 0) return std::nullopt;
        const uint32_t line = slots[i] - 1;
        if (!EqualNoCase(KeyOf(line), key)) continue;
        // The value starts after the first '=', so "a=b=c" gives key "a" and value "b=c".
        const std::size_t value = text_.find('=', line) + 1;
        std::size_t eol = text_.find('\n', value);
        if (eol == std::string::npos) eol = text_.size();
        // Blanks are trimmed before unquoting, so quotes keep inner blanks: '  "x "  ' gives "x ".
        return Unquote(TrimBlanks(std::string_view(text_).substr(value, eol - value)));
    }
}

std::size_t IniDocument::MemoryUsed() const {
    // Capacities rather than sizes, since capacity is what is allocated.
    return text_.capacity() + sections_.capacity() * sizeof(Section) +
           (sectionSlots_.capacity() + keySlots_.capacity()) * sizeof(uint32_t);
}

}  // namespace pdv
