/*
 * Seals short texts with AES-256-GCM under a key derived on each call from this machine's identity
 * and the user id, and stores them as a prefixed base64 text. ProtectLocalSecret lays out nonce,
 * tag and ciphertext in one buffer and puts kPrefix before its encoding. UnprotectLocalSecret
 * checks the prefix, decodes, splits the same layout and lets GCM reject an altered text or one
 * sealed under another key. Both directions share Key and the base64 helpers, so the layout and
 * the derivation must change together.
 */
#include "platform/base/LocalSecret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kPrefix = "enc1:";
// Nonce and tag sizes in bytes; sealed bytes are laid out as nonce, tag, then ciphertext.
constexpr int kNonce = 12, kTag = 16;

std::string ReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<unsigned char> Key()
{
    // The first machine-id file is tried, then the second, then the host name, so a value sealed
    // here can be opened again by the same user on the same machine.
    std::string identity = ReadFirstLine("/etc/machine-id");
    if (identity.empty())
        identity = ReadFirstLine("/var/lib/dbus/machine-id");
    if (identity.empty()) {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        identity = host;
    }
    const std::string material = "wq-local-secret-v1|" + identity + "|" + std::to_string(getuid());
    std::vector<unsigned char> key(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key.data());
    return key;
}

std::string Base64(const std::vector<unsigned char>& bytes)
{
    // Four characters for each started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes; the resize drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool Unbase64(const std::string& text, std::vector<unsigned char>* bytes)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    bytes->assign(text.size() / 4 * 3 + 1, 0);
    int n = EVP_DecodeBlock(bytes->data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as zero bytes, so they are trimmed: an 8-character text
    // ending in two '=' decodes to 6 bytes and keeps 4.
    size_t padding = (text.end()[-1] == '=') + (text.end()[-2] == '=');
    bytes->resize(static_cast<size_t>(n) - padding);
    return true;
}

}  // namespace

bool IsProtectedLocalSecret(const CString& text)
{
    return text.ToStdString().rfind(kPrefix, 0) == 0;
}

CString ProtectLocalSecret(const CString& plain)
{
    const std::string& text = plain.ToStdString();
    // Empty text seals to an empty CString, which has no prefix and so will not unprotect.
    if (text.empty())
        return CString();
    std::vector<unsigned char> key = Key();
    std::vector<unsigned char> out(kNonce + kTag + text.size());
    unsigned char* nonce = out.data();
    unsigned char* tag = nonce + kNonce;
    unsigned char* cipher = tag + kTag;
    if (RAND_bytes(nonce, kNonce) != 1)
        return CString();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx, cipher, &len, reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, cipher + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTag, tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A failure at any step gives an empty text, the same as empty input.
    return ok ? CString((kPrefix + Base64(out)).c_str()) : CString();
}

bool UnprotectLocalSecret(const CString& sealed, CString* plain)
{
    if (!IsProtectedLocalSecret(sealed))
        return false;
    std::vector<unsigned char> bytes;
    // 5 is the length of kPrefix; anything shorter than nonce plus tag cannot hold a sealed value.
    if (!Unbase64(sealed.ToStdString().substr(5), &bytes) || bytes.size() < static_cast<size_t>(kNonce + kTag))
        return false;
    std::vector<unsigned char> key = Key();
    unsigned char* nonce = bytes.data();
    unsigned char* tag = nonce + kNonce;
    const unsigned char* cipher = tag + kTag;
    const int cipherLength = static_cast<int>(bytes.size()) - kNonce - kTag;
    std::string text(static_cast<size_t>(cipherLength) + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, tail = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(text.data()), &len, cipher, cipherLength) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTag, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(text.data()) + len, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    text.resize(static_cast<size_t>(len + tail));
    // plain may be null, to only test whether the text opens.
    if (plain)
        *plain = CString(text);
    return true;
}
