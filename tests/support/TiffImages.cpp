/*
 * Decodes images into one 32-bit pixel form so tests can compare what the code under test writes:
 * TIFF pages go through libtiff and JPEG streams through libjpeg. It also has helpers to run a
 * shell command under a time limit, move whole files to and from byte vectors, and drain a
 * CSendFile. Both decoders give an empty Pixels when the input cannot be read, so a comparison
 * with an expected image fails instead of crashing.
 */
#include "support/TiffImages.h"

#include "support/TempDir.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <sys/wait.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace pdv::test {

void PrintTo(const Pixels& p, std::ostream* out) {
    *out << p.width << "x" << p.height << " pixels";
    if (!p.rgba.empty()) *out << ", first 0x" << std::hex << p.rgba.front() << std::dec;
}

Pixels DecodeTiffPage(const std::string& path, int directory) {
    // A null handler turns off libtiff warnings for the whole process; read failures still show as
    // an empty result.
    TIFFSetWarningHandler(nullptr);
    Pixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return p;
    uint32_t w = 0, h = 0;
    // The page is chosen before its size is read, because width and length belong to the current
    // directory; any failed step leaves p empty.
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(directory)) &&
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) {
        // Widening to size_t before the multiply keeps large pages from overflowing 32 bits, e.g.
        // 70000 x 70000.
        std::vector<uint32_t> raster(size_t{w} * h);
        // Fields are set only when the whole read succeeds, so a failed read still returns an
        // empty Pixels.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            p.width = w;
            p.height = h;
            p.rgba = std::move(raster);
        }
    }
    TIFFClose(tif);
    return p;
}

namespace {
// base must stay the first member: libjpeg hands back a jpeg_error_mgr pointer, and OnJpegError
// casts it to JpegError.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};
// libjpeg's error_exit must not return, so this jumps back to the setjmp in DecodeJpeg, which
// tears the decoder down.
void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}
}  // namespace

Pixels DecodeJpeg(const std::vector<uint8_t>& stream) {
    Pixels p;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    error.base.emit_message = Quiet;
    std::vector<uint8_t> row;
    // This is reached a second time, with a nonzero value, only through OnJpegError; the partly
    // filled p is dropped.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return Pixels{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    p.width = info.output_width;
    p.height = info.output_height;
    const int channels = info.output_components;
    row.resize(size_t{p.width} * channels);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* s = &row[x * channels];
            // One-channel (gray) data repeats its single sample into r, g and b. The pixel is
            // packed with opaque alpha on top and red in the lowest byte, as libtiff lays out
            // RGBA, so pure red (255,0,0) becomes 0xFF0000FF.
            const uint32_t r = s[0], g = s[channels > 1 ? 1 : 0], b = s[channels > 2 ? 2 : 0];
            p.rgba.push_back(0xFF000000u | b << 16 | g << 8 | r);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return p;
}

int Run(const std::string& command) {
    std::string quoted = "'";
    // Each single quote becomes '\'' so the command survives inside one single-quoted sh -c
    // argument, e.g. echo 'a' becomes 'echo '\''a'\'''.
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // timeout stops the shell after 60 seconds; a run that does not exit normally returns -1.
    const int status = std::system(("timeout 60 sh -c " + quoted + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadAll(CSendFile& file) {
    std::vector<uint8_t> all;
    uint8_t piece[8192];
    // Reading stops at the first call that delivers 0 bytes.
    for (size_t n; (n = file.Read(piece, sizeof piece)) > 0;)
        all.insert(all.end(), piece, piece + n);
    return all;
}

}  // namespace pdv::test
