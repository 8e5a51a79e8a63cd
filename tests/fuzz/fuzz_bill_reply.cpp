// Bill replies: the reply JSON, its base64 text of gzip data (inflated by the
// centre's own inflater) and the bill's trade lines. An input that holds no
// packed data is also packed here as the service would, so that the bill's
// own JSON is reached.
#include <cstdint>
#include <string>

#include <zlib.h>

#include "common/Base64.h"
#include "marketdata/Gunzip.h"
#include "replay/BillDecoder.h"
#include "tests/common/StubTickvault.h"

namespace {

class InflatingCentre : public StubTickvault {
public:
    void Gunzip(const void* data, unsigned length, GunzipBuffer* out) override { ::Gunzip(data, length, out); }
};

std::string Gzip(const std::string& text)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InflatingCentre centre;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DecodedBill bill;
    DecodeBillReply(&centre, CString(text), &bill);

    const std::string packed = Gzip(text);
    const std::string reply = "{\"status\":true,\"data\":\"" +
        Base64Encode(reinterpret_cast<const unsigned char*>(packed.data()), packed.size()) + "\"}";
    DecodedBill inner;
    DecodeBillReply(&centre, CString(reply), &inner);
    for (const TradeDetail& trade : inner.Trades)
        if (trade.Time < 10000)
            __builtin_trap();
    return 0;
}
