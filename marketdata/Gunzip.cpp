#include "marketdata/Gunzip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <zlib.h>

#include "marketdata/Crc32.h"

namespace {

// The output starts at twice the input (or at the size the gzip trailer
// announces) and grows by at least this much each time it fills.
constexpr std::size_t kGrowStep = 0x100000;

// Deflate cannot expand data by more than about 1032 to 1, so a trailer size
// beyond that is not believed (trailing bytes or a hostile payload).
constexpr std::size_t kMaxRatio = 1032;

// The gzip trailer ends with the inflated size modulo 2^32: a good first
// guess that saves regrowing the output for large batches.
std::size_t InitialSize(const unsigned char* data, unsigned length)
{
    std::size_t size = static_cast<std::size_t>(length) * 2;
    if (length < 18)
        return size;
    const unsigned char* t = data + length - 4;
    std::size_t announced = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<std::size_t>(t[3]) << 24);
    if (announced + 1 > size && announced <= static_cast<std::size_t>(length) * kMaxRatio)
        size = announced + 1;
    return size;
}

class InflateStream {
public:
    explicit InflateStream(const void* data, unsigned length)
    {
        std::memset(&m_stream, 0, sizeof(m_stream));
        m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        m_stream.avail_in = length;
        // Window bits 31: gzip wrapper only.
        m_ok = inflateInit2(&m_stream, 31) == Z_OK;
    }
    ~InflateStream()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }
    // zlib neither computes nor checks the trailer's checksum and length
    // from here on; the caller checks them (TrailerMatches).
    bool CheckTrailerMyself() { return inflateValidate(&m_stream, 0) == Z_OK; }

private:
    z_stream m_stream;
    bool m_ok = false;
};

// The output, in the heap (Gunzip) or on pages of its own (GunzipToPages).
char* Bytes(std::unique_ptr<char[]>& buffer)
{
    return buffer.get();
}

char* Bytes(MappedVector<char>& buffer)
{
    return buffer.data();
}

bool Allocate(std::unique_ptr<char[]>& buffer, std::size_t size)
{
    buffer.reset(new (std::nothrow) char[size]);
    return buffer != nullptr;
}

bool Allocate(MappedVector<char>& buffer, std::size_t size)
{
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Grow(std::unique_ptr<char[]>& buffer, std::size_t used, std::size_t& size)
{
    std::size_t bigger = size + std::max(kGrowStep, size / 2);
    std::unique_ptr<char[]> next(new (std::nothrow) char[bigger]);
    if (!next)
        return false;
    std::memcpy(next.get(), buffer.get(), used);
    buffer = std::move(next);
    size = bigger;
    return true;
}

bool Grow(MappedVector<char>& buffer, std::size_t, std::size_t& size)
{
    const std::size_t bigger = size + std::max(kGrowStep, size / 2);
    if (!Allocate(buffer, bigger))
        return false;
    size = bigger;
    return true;
}

// Runs the stream to its end. A stream that runs out of input before its end
// is a truncated payload and fails: half a batch of quote lines is not data.
template <class Buffer>
bool InflateAll(InflateStream& inflater, Buffer& buffer, std::size_t& size, std::size_t& produced)
{
    z_stream& zs = inflater.stream();
    for (;;) {
        // Keep one byte free for the closing NUL.
        if (produced + 1 >= size && !Grow(buffer, produced, size))
            return false;
        zs.next_out = reinterpret_cast<Bytef*>(Bytes(buffer) + produced);
        zs.avail_out = static_cast<uInt>(size - 1 - produced);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced = size - 1 - zs.avail_out;
        if (rc == Z_STREAM_END)
            return true;
        if (rc == Z_OK)
            continue;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            continue;
        return false;  // data error, memory error, or input exhausted mid-stream
    }
}

std::uint32_t Little32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// After the end of the member: its trailer (checksum and length modulo 2^32)
// is the 8 bytes read last.
bool TrailerMatches(const unsigned char* data, std::size_t consumed, const char* out, std::size_t produced)
{
    if (consumed < 8)
        return false;
    const unsigned char* trailer = data + consumed - 8;
    return Little32(trailer + 4) == static_cast<std::uint32_t>(produced) &&
           Little32(trailer) == Crc32(0, out, produced);
}

// Inflates the member into buffer; produced bytes are followed by a free byte.
template <class Buffer>
bool InflateMember(const void* data, unsigned length, Buffer& buffer, std::size_t& produced)
{
    std::size_t size = InitialSize(static_cast<const unsigned char*>(data), length);
    if (!Allocate(buffer, size))
        return false;

    InflateStream inflater(data, length);
    if (!inflater.ok())
        return false;
    // The checksum of what is inflated costs about a sixth of inflating it
    // with zlib's tables, so it is computed here, faster, unless the header
    // carries a checksum of its own (which zlib checks with the same switch).
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const bool checkHere = length >= 10 && (bytes[3] & 0x02) == 0 && inflater.CheckTrailerMyself();
    produced = 0;
    if (!InflateAll(inflater, buffer, size, produced))
        return false;
    return !checkHere || TrailerMatches(bytes, length - inflater.stream().avail_in, Bytes(buffer), produced);
}

}  // namespace

void Gunzip(const void* data, unsigned length, GunzipBuffer* out)
{
    if (!out)
        return;
    out->Length = 0;
    out->Data = nullptr;
    if (!data || length == 0)
        return;
    std::unique_ptr<char[]> buffer;
    std::size_t produced = 0;
    if (!InflateMember(data, length, buffer, produced))
        return;
    buffer[produced] = '\0';
    out->Length = static_cast<int>(produced);
    out->Data = buffer.release();
}

bool GunzipToPages(const void* data, std::size_t length, MappedVector<char>* out)
{
    if (!out)
        return false;
    out->clear();
    if (!data || length == 0 || length > std::numeric_limits<unsigned>::max())
        return false;
    std::size_t produced = 0;
    if (!InflateMember(data, static_cast<unsigned>(length), *out, produced)) {
        MappedVector<char>().swap(*out);
        return false;
    }
    out->resize(produced);
    return true;
}
