// Argon2id in memory kept per thread: hashes in libsodium's string form,
// checked either way, and the memory kept between checks.

#include "indexd/auth/argon2id.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "indexd/auth/password_worker.h"
#include "support/wait.h"

namespace {

class Argon2id : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }
    HashMemory memory;
};

TEST_F(Argon2id, ItsHashesAreLibsodiumsFormAndCheckThere) {
    const auto limits = PasswordWorker::Interactive();
    std::string hash;
    ASSERT_TRUE(Argon2idHash("correct horse", limits.ops, limits.memory, memory, hash));
    EXPECT_EQ(hash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << hash;
    EXPECT_LT(hash.size(), size_t(crypto_pwhash_STRBYTES));  // fits where libsodium's strings are kept
    EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), "correct horse", 13), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.c_str(), "correct horsf", 13), 0);
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(hash.c_str(), limits.ops, limits.memory), 0);
    // The memory stays for the next check.
    EXPECT_GE(memory.held(), limits.memory);
}

TEST_F(Argon2id, LibsodiumsHashesCheckHereAtEveryCost) {
    const struct {
        unsigned long long ops;
        size_t memory;
    } costs[] = {{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE},
                 {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN},
                 {3, 16u << 20}};
    for (const auto& cost : costs) {
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str(hash, "pw:with:colons", 14, cost.ops, cost.memory), 0);
        EXPECT_TRUE(Argon2idVerify(hash, "pw:with:colons", memory)) << hash;
        EXPECT_FALSE(Argon2idVerify(hash, "pw:with:colon", memory)) << hash;
        EXPECT_FALSE(Argon2idVerify(hash, "", memory)) << hash;
    }
    // Argon2i, which libsodium also checks, is left to it.
    char argon2i[crypto_pwhash_argon2i_STRBYTES];
    ASSERT_EQ(crypto_pwhash_argon2i_str(argon2i, "old", 3, 3, 8u << 20), 0);
    EXPECT_TRUE(Argon2idVerify(argon2i, "old", memory));
    EXPECT_FALSE(Argon2idVerify(argon2i, "new", memory));
}

TEST_F(Argon2id, BrokenOrTamperedHashesNeverMatch) {
    std::string hash;
    ASSERT_TRUE(Argon2idHash("pw", 1, 8192, memory, hash));
    ASSERT_TRUE(Argon2idVerify(hash, "pw", memory));
    std::string flipped = hash;
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == 'A' ? 'B' : 'A';
    for (const std::string& bad :
         {flipped, hash.substr(0, hash.size() - 4), std::string("$argon2id$v=19$m=8,t=1,p=1$"), std::string(""),
          std::string("$argon2id$v=19$m=99999999999,t=1,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA"),
          std::string("$argon2id$v=19$m=4294967295,t=1,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA"),
          std::string("plain text")})
        EXPECT_FALSE(Argon2idVerify(bad, "pw", memory)) << bad;
}

TEST(PasswordWorkers, OnePerCoreByDefaultAndTheirResultsCheckWithLibsodium) {
    ASSERT_GE(sodium_init(), 0);
    EXPECT_GE(PasswordWorker::Cores(), 1);
    PasswordWorker workers(PasswordWorker::Minimal(), 0);
    std::string made;
    bool done = false;
    ASSERT_TRUE(workers.hash("geras", [&](bool ok, const std::string& hash) {
        EXPECT_TRUE(ok);
        made = hash;
        done = true;
    }));
    ASSERT_TRUE(WaitUntil([&] {
        workers.deliver();
        return done;
    }));
    EXPECT_EQ(crypto_pwhash_str_verify(made.c_str(), "geras", 5), 0);
}

}  // namespace
