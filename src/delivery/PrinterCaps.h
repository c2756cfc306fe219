#pragma once

#include <cstdint>

namespace pdv {

// What a connected printer has, found when its link opens.
using PrinterCaps = uint16_t;
inline constexpr PrinterCaps CapHardDisk = 0x0080;
inline constexpr PrinterCaps CapPdfPassword = 0x4000;     // takes "@PJL SET PDFPASSWORD"
inline constexpr PrinterCaps CapPdfInterpreter = 0x8000;  // prints PDF

}  // namespace pdv
