#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdv {

// A file's text as the private-profile dialect reads it: section and key names match without
// regard to ASCII case, blanks around a value are dropped, one enclosing pair of single or double
// quotes is removed; the first section of a name wins, keys and all, and within it the first
// occurrence of a key. Lines starting with ';' or '#' are comments.
//
// The document keeps the text once and, beside it, only hash tables of line offsets: a value is
// cut from its line when asked for. So it holds the text plus a few bytes per line (see
// MemoryUsed), and is built in time linear in the text's size. A text of 2 GiB or more reads as
// empty.
class IniDocument {
  public:
    // Offsets into the text and slot numbers are kept in 32 bits.
    static constexpr std::size_t kLargestText = (std::size_t{1} << 31) - 1;

    explicit IniDocument(std::string text);

    // The value, or nothing when the section or key is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Bytes held for the text and its tables.
    std::size_t MemoryUsed() const;

  private:
    struct Section {
        uint32_t header;     // offset of its '['
        uint32_t firstSlot;  // its key table within keySlots_
        uint32_t slotCount;
    };
    template <class Visit>
    void ForEachLine(Visit visit) const;
    std::string_view SectionName(uint32_t header) const;
    std::string_view KeyOf(uint32_t line) const;
    void BuildSections(std::size_t headers);
    void BuildKeys();
    const Section* FindSection(std::string_view name) const;

    std::string text_;
    std::vector<Section> sections_;       // the first of each name, in file order
    std::vector<uint32_t> sectionSlots_;  // index + 1 into sections_; 0 is free
    std::vector<uint32_t> keySlots_;      // offset + 1 of a key line's first character; 0 is free
};

}  // namespace pdv
