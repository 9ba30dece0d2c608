// One program per program folder: the lock, who holds it, and its end.

#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace {

TEST(InstanceLock, ASecondTakerLearnsTheHolderAndGetsTheFolderOnceItIsFree) {
    Sandbox sandbox;
    TInstanceLock::Holder holder;
    std::string warning;
    auto first = std::make_unique<TInstanceLock>();
    ASSERT_TRUE(first->acquire(sandbox.folder(), TInstanceLock::Kind::Node, holder, warning));
    EXPECT_EQ(warning, "");
    EXPECT_EQ(sandbox.read("Temp/sondrel.lock"), std::to_string(::getpid()) + " node\n");

    TInstanceLock second;
    EXPECT_FALSE(second.acquire(sandbox.folder(), TInstanceLock::Kind::Window, holder, warning));
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_EQ(holder.kind, TInstanceLock::Kind::Node);

    first.reset();
    EXPECT_TRUE(second.acquire(sandbox.folder(), TInstanceLock::Kind::Window, holder, warning));
    EXPECT_EQ(sandbox.read("Temp/sondrel.lock"), std::to_string(::getpid()) + " window\n");
}

TEST(InstanceLock, AProgramStartedMeanwhileDoesNotKeepTheFolderHeld) {
    Sandbox sandbox;
    TInstanceLock::Holder holder;
    std::string warning;
    auto first = std::make_unique<TInstanceLock>();
    ASSERT_TRUE(first->acquire(sandbox.folder(), TInstanceLock::Kind::Window, holder, warning));
    // A player or file manager started from the window outlives it. Until the
    // child has started its program it shares the parent's descriptors (a
    // spawn made of fork and exec, as under the sanitizers), so the folder is
    // free only a moment later: but long before the child ends.
    ASSERT_TRUE(StartProcess({"sleep", "60"}));
    first.reset();
    TInstanceLock next;
    EXPECT_TRUE(
        WaitUntil([&] { return next.acquire(sandbox.folder(), TInstanceLock::Kind::Window, holder, warning); }, 20000));
}

TEST(InstanceLock, AFolderWithoutTempIsNotGuardedButSaysSo) {
    Sandbox sandbox(Sandbox::Empty);
    TInstanceLock lock;
    TInstanceLock::Holder holder;
    std::string warning;
    EXPECT_TRUE(lock.acquire(sandbox.folder(), TInstanceLock::Kind::Window, holder, warning));
    EXPECT_NE(warning.find("Temp/sondrel.lock"), std::string::npos) << warning;
}

TEST(InstanceLock, OnlyAWindowIsAskedToComeForward) {
    // This test program is no window: it must not get the signal (it would end it).
    EXPECT_FALSE(AskWindowForward(::getpid()));
    EXPECT_FALSE(AskWindowForward(0));
}

}  // namespace
