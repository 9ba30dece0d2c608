#pragma once
// Argon2id in memory that a hashing thread keeps (libargon2 with an
// allocator of ours), in the string form that libsodium's crypto_pwhash_str
// writes and checks ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), so that
// hashes made either way check either way. Each check that maps its memory
// afresh has the kernel fault in and zero it (64 MiB at the interactive
// cost), and the threads of one process wait on one another for the
// mappings; memory kept per thread costs none of that after the first.

#include <cstddef>
#include <cstdint>
#include <string>

// The memory one thread hashes in: mapped and faulted in once, kept until
// release(). Argon2 wipes it after each use.
class HashMemory {
public:
    HashMemory() = default;
    ~HashMemory() { release(); }
    HashMemory(const HashMemory&) = delete;
    HashMemory& operator=(const HashMemory&) = delete;

    // At least `bytes`; null when it cannot be had.
    uint8_t* take(size_t bytes);
    void release();
    size_t held() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
};

// Hashes with a fresh random salt at `ops` passes over `memory` bytes; false when it fails.
bool Argon2idHash(const std::string& password, unsigned long long ops, size_t memory, HashMemory& work,
                  std::string& encoded);
// Whether the password matches the stored hash. Strings of other kinds
// than Argon2id version 19 are left to libsodium.
bool Argon2idVerify(const std::string& encoded, const std::string& password, HashMemory& work);
