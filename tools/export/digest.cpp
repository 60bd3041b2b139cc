// The digests of what an export was made of: SHA-256 by OpenSSL's libcrypto, which
// takes the processor's SHA instructions where it has them.
#include <openssl/evp.h>

#include <stdexcept>

#include "tools/export/export.h"

namespace exporter {

namespace {

// Makes SHA-256 digests in lower-case hex, either in one call over bytes at hand or piece by piece
// through Sha256. ValuesDigest feeds such a running digest with fields and line ends.
std::string hex_of(const unsigned char* digest, unsigned length) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

EVP_MD_CTX* context(void* c) { return static_cast<EVP_MD_CTX*>(c); }

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  return hex_of(digest, length);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || !EVP_DigestInit_ex(context(context_), EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
}

Sha256::~Sha256() { EVP_MD_CTX_free(context(context_)); }

void Sha256::update(std::string_view bytes) {
  EVP_DigestUpdate(context(context_), bytes.data(), bytes.size());
}

// Finishes the context, so it is called once, after the last update.
std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(context(context_), digest, &length);
  return hex_of(digest, length);
}

// The mark after each field keeps the boundaries in the digest: "ab", "c" and "a", "bc" come out
// different.
void ValuesDigest::field(std::string_view text) {
  sha_.update(text);
  sha_.update("\x1f");
}

// A mark of its own, so moving a field to the next line changes the digest.
void ValuesDigest::end_line() { sha_.update("\x1e"); }

}  // namespace exporter
