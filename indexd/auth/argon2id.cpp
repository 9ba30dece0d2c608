#include "indexd/auth/argon2id.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// As crypto_pwhash_str makes them.
constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES, kHashBytes = 32;
constexpr size_t kMaxSaltOrHash = 64;
// A stored hash asking for more than this (KiB) is not taken.
constexpr uint32_t kMaxMemoryKiB = 4u << 20;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

// libargon2 calls its allocator without a context: the thread's own memory.
thread_local HashMemory* tWork = nullptr;

int TakeWork(uint8_t** memory, size_t bytes) {
    *memory = tWork ? tWork->take(bytes) : nullptr;
    return *memory ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}
void KeepWork(uint8_t*, size_t) {}  // wiped by libargon2; stays mapped

struct Params {
    uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    uint8_t salt[kMaxSaltOrHash];
    size_t saltLength = 0;
    uint8_t hash[kMaxSaltOrHash];
    size_t hashLength = 0;
};

bool Take(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool Number(std::string_view& s, uint32_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return true;
}

bool Bytes(std::string_view b64, uint8_t* out, size_t& length) {
    const char* end = nullptr;
    return sodium_base642bin(out, kMaxSaltOrHash, b64.data(), b64.size(), nullptr, &length, &end, kBase64) == 0 &&
           end == b64.data() + b64.size();
}

bool Parse(std::string_view s, Params& p) {
    if (!Take(s, "$argon2id$v=19$m=") || !Number(s, p.memoryKiB) || !Take(s, ",t=") || !Number(s, p.passes) ||
        !Take(s, ",p=") || !Number(s, p.lanes) || !Take(s, "$"))
        return false;
    const size_t dollar = s.find('$');
    if (dollar == std::string_view::npos) return false;
    return Bytes(s.substr(0, dollar), p.salt, p.saltLength) && Bytes(s.substr(dollar + 1), p.hash, p.hashLength) &&
           p.saltLength >= ARGON2_MIN_SALT_LENGTH && p.hashLength >= ARGON2_MIN_OUTLEN && p.lanes >= 1 &&
           p.memoryKiB <= kMaxMemoryKiB;
}

// Argon2id of the password into `out`, in the thread's memory.
bool Compute(const std::string& password, const uint8_t* salt, size_t saltLength, uint32_t passes, uint32_t memoryKiB,
             uint32_t lanes, uint8_t* out, size_t outLength, HashMemory& work) {
    argon2_context c{};
    c.out = out;
    c.outlen = static_cast<uint32_t>(outLength);
    c.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password.data()));
    c.pwdlen = static_cast<uint32_t>(password.size());
    c.salt = const_cast<uint8_t*>(salt);
    c.saltlen = static_cast<uint32_t>(saltLength);
    c.t_cost = passes;
    c.m_cost = memoryKiB;
    c.lanes = lanes;
    c.threads = 1;
    c.version = ARGON2_VERSION_13;
    c.allocate_cbk = TakeWork;
    c.free_cbk = KeepWork;
    c.flags = ARGON2_DEFAULT_FLAGS;
    tWork = &work;
    const int rc = argon2_ctx(&c, Argon2_id);
    tWork = nullptr;
    return rc == ARGON2_OK;
}

std::string Base64(const uint8_t* bytes, size_t length) {
    std::string out(sodium_base64_encoded_len(length, kBase64), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, length, kBase64);
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

uint8_t* HashMemory::take(size_t bytes) {
    if (bytes <= size_) return base_;
    release();
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Large pages where the kernel has them; then every page is faulted in
    // now, once, rather than at each check.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    std::memset(p, 0, bytes);
    base_ = static_cast<uint8_t*>(p);
    size_ = bytes;
    return base_;
}

void HashMemory::release() {
    if (base_) ::munmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
}

bool Argon2idHash(const std::string& password, unsigned long long ops, size_t memory, HashMemory& work,
                  std::string& encoded) {
    if (ops < 1 || ops > UINT32_MAX || memory / 1024 > kMaxMemoryKiB) return false;
    uint8_t salt[kSaltBytes], hash[kHashBytes];
    randombytes_buf(salt, sizeof salt);
    const auto memoryKiB = static_cast<uint32_t>(memory / 1024), passes = static_cast<uint32_t>(ops);
    if (!Compute(password, salt, sizeof salt, passes, memoryKiB, 1, hash, sizeof hash, work)) return false;
    encoded = "$argon2id$v=19$m=" + std::to_string(memoryKiB) + ",t=" + std::to_string(passes) + ",p=1$" +
              Base64(salt, sizeof salt) + "$" + Base64(hash, sizeof hash);
    sodium_memzero(hash, sizeof hash);
    return true;
}

bool Argon2idVerify(const std::string& encoded, const std::string& password, HashMemory& work) {
    Params p;
    if (!Parse(encoded, p)) return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
    uint8_t computed[kMaxSaltOrHash];
    const bool ok =
        Compute(password, p.salt, p.saltLength, p.passes, p.memoryKiB, p.lanes, computed, p.hashLength, work) &&
        sodium_memcmp(computed, p.hash, p.hashLength) == 0;
    sodium_memzero(computed, sizeof computed);
    return ok;
}
