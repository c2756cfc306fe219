#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pdv::sim {

// SHA-256 of the bytes a printer received, written here so the simulator needs no crypto
// library; checked against the standard test vectors and sha256sum.
class Sha256 {
  public:
    Sha256();
    void Update(const uint8_t* data, std::size_t size);
    std::array<uint8_t, 32> Finish();

    static std::string Hex(const uint8_t* data, std::size_t size);

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace pdv::sim
