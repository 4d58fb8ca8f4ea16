// Tokens of the lock file: named holds that live with their descriptor, a
// wait for one blocked in the kernel with a time limit, and turns in the
// order the waiters came.
#include "platform/db/RowLocks.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

class TokenTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (db::LockFile* f : {&a, &b, &c})
            f->open(pasta.path());
    }
    testsupport::TempFolder pasta;
    db::LockFile a, b, c;
};

TEST_F(TokenTest, ExclusiveAndSharedTokens) {
    EXPECT_FALSE(b.tokenHeldElsewhere("x"));
    ASSERT_TRUE(a.lockToken("x"));
    EXPECT_TRUE(b.tokenHeldElsewhere("x"));
    EXPECT_FALSE(a.tokenHeldElsewhere("x")) << "a descriptor does not see its own hold";
    EXPECT_FALSE(b.lockToken("x"));
    EXPECT_TRUE(b.lockToken("y")) << "another name is another token";
    a.close(); // the kernel lets go with the descriptor, as with the process
    EXPECT_TRUE(b.lockToken("x"));

    ASSERT_TRUE(c.lockToken("presente", true));
    ASSERT_TRUE(b.lockToken("presente", true)) << "shared by many";
    EXPECT_TRUE(b.tokenHeldElsewhere("presente"));
}

TEST_F(TokenTest, AWaitEndsAtItsTimeLimit) {
    ASSERT_TRUE(a.lockToken("x"));
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(b.waitToken("x", 150ms));
    EXPECT_GE(relogio.elapsed(), 140);
    EXPECT_LT(relogio.elapsed(), 1000);
    relogio.start();
    EXPECT_FALSE(b.waitTurn("x", 150ms));
    EXPECT_GE(relogio.elapsed(), 140);
    EXPECT_LT(relogio.elapsed(), 1000);
}

TEST_F(TokenTest, AWaitEndsAsSoonAsTheHolderLetsGo) {
    ASSERT_TRUE(a.lockToken("x"));
    std::thread solta([&] {
        std::this_thread::sleep_for(100ms);
        a.unlockToken("x");
    });
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(b.waitToken("x", 10s));
    EXPECT_LT(relogio.elapsed(), 2000);
    solta.join();
    EXPECT_TRUE(a.tokenHeldElsewhere("x"));
}

// A holder that gives the token back and asks again at once queues behind
// the station already waiting.
TEST_F(TokenTest, TheWaiterAtTheTokenGoesBeforeAHolderAskingAgain) {
    ASSERT_TRUE(a.waitTurn("x", 1s));
    std::promise<void> esperando;
    auto vez = std::async(std::launch::async, [&] {
        esperando.set_value();
        return b.waitTurn("x", 10s);
    });
    esperando.get_future().wait();
    std::this_thread::sleep_for(100ms); // b is at the token, holding the gate
    a.unlockToken("x");
    EXPECT_FALSE(a.waitTurn("x", 300ms)) << "a went before the station that waited";
    EXPECT_TRUE(vez.get());
    b.unlockToken("x");
    EXPECT_TRUE(a.waitTurn("x", 1s));
}

} // namespace
