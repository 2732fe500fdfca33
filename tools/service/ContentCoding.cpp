/*
 * Reads an Accept-Encoding header to pick a coding, then compresses a whole byte string in memory
 * with a single library call. chooseCoding() fixes the preference by the order of its questions,
 * and encode() hands the bytes to the matching compressor. A failed compression comes back as an
 * empty string, which differs from a successful one even for empty input, as both formats write a
 * header.
 */
#include "tools/service/ContentCoding.h"

#include <zlib.h>
#include <zstd.h>

#include <QByteArray>
#include <QList>

namespace kivo::service {

namespace {

// Strong enough that a catalogue shrinks to about a quarter, fast enough to
// compress a large one in seconds; each file is compressed once and kept.
constexpr int kZstdLevel = 15;

// The first item with this name decides. "gzip;q=0.5" counts as offered and "gzip;q=0" does not; a
// q that is no number reads as 0 and refuses too. `name` must be lower case, and "*" matches
// nothing.
bool offers(const std::string& acceptEncoding, const QByteArray& name)
{
    for (const QByteArray& item : QByteArray::fromStdString(acceptEncoding).split(',')) {
        const QList<QByteArray> parts = item.split(';');
        if (parts.first().trimmed().toLower() != name) {
            continue;
        }
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed().toLower();
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0) {
                return false;
            }
        }
        return true;
    }
    return false;
}

std::string gzip(const std::string& bytes)
{
    z_stream stream{};
    // 16 + 15 window bits: a gzip wrapper around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // With room for the worst case, one deflate call with Z_FINISH can write the entire stream;
    // any result but Z_STREAM_END is treated as failure.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

std::string zstd(const std::string& bytes)
{
    // The bound covers input that does not shrink; the string is cut to the real size afterwards.
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), kZstdLevel);
    if (ZSTD_isError(size)) {
        return {};
    }
    out.resize(size);
    return out;
}

}  // namespace

Coding chooseCoding(const std::string& acceptEncoding)
{
    // Weights are not compared: "gzip, zstd;q=0.1" still gets zstd.
    if (offers(acceptEncoding, "zstd")) {
        return Coding::Zstd;
    }
    if (offers(acceptEncoding, "gzip")) {
        return Coding::Gzip;
    }
    return Coding::Identity;
}

const char* codingName(Coding coding)
{
    switch (coding) {
    case Coding::Zstd: return "zstd";
    case Coding::Gzip: return "gzip";
    case Coding::Identity: break;
    }
    return "";
}

std::string encode(const std::string& bytes, Coding coding)
{
    switch (coding) {
    case Coding::Zstd: return zstd(bytes);
    case Coding::Gzip: return gzip(bytes);
    case Coding::Identity: break;
    }
    return bytes;
}

}  // namespace kivo::service
