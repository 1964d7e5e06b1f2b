// PNG pictures of bitmaps and contexts, written and read back through
// libpng, for checks that compare pixels and for people looking at them.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gdi_objects.h"
#include "machine/machine.h"

using namespace platform::gdi;

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng delivers the file in pieces, each appended to the string that EncodeBitmap registered as
// the io pointer.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The string has nothing to flush, but libpng is given a function so that it does not fall back on
// its own for a FILE.
void NoFlush(png_structp) {}

// The bitmap as an 8-bit RGB PNG file's bytes.
bool EncodeBitmap(const Bitmap& bitmap, std::string& bytes)
{
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // info is null if either structure could not be made, so one check covers both.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Built before setjmp, so a jump back from libpng stays within its lifetime and the return
    // below still frees it.
    std::vector<png_byte> row(static_cast<std::size_t>(bitmap.width) * 3);
    // libpng reports errors by jumping back here with a non-zero value. Everything from
    // png_set_write_fn to png_write_end relies on this; bytes may then hold part of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendToString, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            COLORREF c = bitmap.Colour(x, y);
            // PNG wants red, green, blue in that order, while a COLORREF has red in its low byte;
            // the macros hide the difference.
            row[static_cast<std::size_t>(x) * 3] = GetRValue(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = GetGValue(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes a PNG file's bytes at the host path.
bool WriteBytes(const std::string& bytes, const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Flushing here brings out errors on data still buffered; the closer ignores what fclose
    // returns.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

}  // namespace

namespace machine {

// The lock is held through the encoding, so other calls that take it cannot change the bitmap
// halfway.
bool PngBytes(HBITMAP bitmap, std::string& bytes)
{
    std::lock_guard lock(Lock());
    auto b = FindAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return EncodeBitmap(*b, bytes);
}

bool WritePng(HBITMAP bitmap, const std::string& hostPath)
{
    std::string bytes;
    // The file is opened only after encoding succeeded, so a bad handle does not truncate an
    // existing picture.
    return PngBytes(bitmap, bytes) && WriteBytes(bytes, hostPath);
}

bool WritePng(HDC dc, const std::string& hostPath)
{
    std::string bytes;
    {
        std::lock_guard lock(Lock());
        auto d = FindDc(dc);
        if (!d) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        // Encoding needs the lock; the block ends before WriteBytes so that slow disk work does
        // not hold up other GDI calls.
        if (!EncodeBitmap(*d->state.bitmap, bytes)) return false;
    }
    return WriteBytes(bytes, hostPath);
}

// Fills image only once the whole picture is decoded; on failure it is left as it was, and no last
// error is set here.
bool ReadPng(const std::string& hostPath, PngImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, hostPath.c_str()) == 0) return false;
    // Asks libpng to convert whatever the file stores to three 8-bit channels; it must be set
    // before PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    // Bound what an outside file can make us allocate.
    if (png.width == 0 || png.height == 0 || static_cast<unsigned long long>(png.width) * png.height > (1ull << 28)) {
        png_image_free(&png);
        return false;
    }
    std::vector<png_byte> data(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which is why pixel i starts at byte i * 3.
    if (png_image_finish_read(&png, nullptr, data.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    // Neither side is zero and their product is at most 2^28, so both fit an int.
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = RGB(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
    return true;
}

}  // namespace machine
