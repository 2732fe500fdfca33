#pragma once

#include <string>

namespace kivo::service {

// The content codings the service compresses catalogue answers with.
enum class Coding { Identity, Zstd, Gzip };

// The coding to answer with for a request's Accept-Encoding: zstd before
// gzip, each only when offered without q=0; identity otherwise.
Coding chooseCoding(const std::string& acceptEncoding);
// Its Content-Encoding name ("zstd", "gzip"); empty for identity.
const char* codingName(Coding coding);
// `bytes` compressed with `coding` (a gzip member for Gzip).
std::string encode(const std::string& bytes, Coding coding);

}  // namespace kivo::service
