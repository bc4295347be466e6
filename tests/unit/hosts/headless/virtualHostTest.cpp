/*
 * Checks the host that supplies the machine's time without a real clock. Time moves only when a
 * test calls request() or idle(), and actions queued with at() run as the clock reaches them,
 * which lets the tests name exact clock values. The actions append letters to a shared trace, so
 * one string shows both which of them ran and in what order. A power-off leaves either call as a
 * pc::PowerOff exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/virtualHost.h"

namespace headless {
namespace {

// Each test runs on a freshly switched-on machine of its own host; afterwards
// the machine is left attached to a host that outlives every test.
class VirtualHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.keepSpeakerEvents = true;
    pc::powerOn(host, {});
  }
  void TearDown() override {
    static VirtualHost parked;
    pc::powerOn(parked, {});
  }
  VirtualHost host;
  std::string trace;
};

TEST_F(VirtualHostTest, RequestsAdvanceTimeAndRunDueActionsInOrder) {
  const int64_t start = pc::now();
  host.at(start + 200, [this] { trace += 'b'; });
  host.at(start + 100, [this] { trace += 'a'; });
  // This has the same time as b but was added later, so it must run after b.
  host.at(start + 200, [this] { trace += 'c'; });
  host.at(start + 201, [this] { trace += 'd'; });

  // The three requests end at 99, 200 less 100, and 200 clocks after the start: nothing is due at
  // 99, a at 100, b and c at 200, while d at 201 stays pending.
  host.request(99);
  EXPECT_EQ(trace, "");
  host.request(1);
  EXPECT_EQ(trace, "a");
  host.request(100);
  EXPECT_EQ(trace, "abc");
  EXPECT_EQ(pc::now(), start + 200);
  EXPECT_EQ(host.requests, 3u);
  EXPECT_EQ(host.pendingActions(), 1u);
}

TEST_F(VirtualHostTest, IdleJumpsToTheNextActionButNeverBack) {
  const int64_t start = pc::now();
  host.at(start + 1000, [this] { trace += 'a'; });
  host.idle(start + 5000);
  EXPECT_EQ(pc::now(), start + 1000);
  EXPECT_EQ(trace, "a");
  // This target is already past, so the clock stays at start + 1000.
  host.idle(start + 500);
  EXPECT_EQ(pc::now(), start + 1000);
  host.idle(start + 3000);
  EXPECT_EQ(pc::now(), start + 3000);
  EXPECT_EQ(host.requests, 0u);
}

TEST_F(VirtualHostTest, AnActionMayAddAnotherForNowOrPowerOff) {
  const int64_t start = pc::now();
  host.at(start + 10, [this, start] {
    trace += 'a';
    host.at(start + 10, [this] { trace += 'b'; });
  });
  host.at(start + 20, [this] {
    trace += 'x';
    throw pc::PowerOff{};
  });
  // The clock ends at start + 15. The first action adds b for start + 10, a time already reached,
  // and b still runs within this same request.
  host.request(15);
  EXPECT_EQ(trace, "ab");
  EXPECT_THROW(host.request(15), pc::PowerOff);
  EXPECT_EQ(trace, "abx");
  EXPECT_EQ(host.pendingActions(), 0u);
  host.request(15);  // the action that switched off is gone, not run again
  EXPECT_EQ(trace, "abx");
}

TEST_F(VirtualHostTest, PowersOffAtTheFirstRequestOrIdleAtItsTime) {
  const int64_t start = pc::now();
  host.powerOffAt = start + 500;
  host.at(start + 500, [this] { trace += 'a'; });
  // One clock short of the power-off nothing is thrown; the next clock runs the action and then
  // throws.
  host.request(499);
  EXPECT_THROW(host.request(1), pc::PowerOff);
  EXPECT_EQ(trace, "a");  // what is due at the power-off time still happens

  VirtualHost idler;
  pc::powerOn(idler, {});
  // The idle below asks for 100000 clocks but must stop at exactly 700, where the power-off falls.
  idler.powerOffAt = pc::now() + 700;
  EXPECT_THROW(idler.idle(pc::now() + 100000), pc::PowerOff);
  EXPECT_EQ(pc::now(), idler.powerOffAt);
}

TEST_F(VirtualHostTest, KeepsEverySpeakerEvent) {
  host.speaker({100, 1331, true});
  host.speaker({200, 1331, false});
  ASSERT_EQ(host.speakerEvents.size(), 2u);
  EXPECT_EQ(host.speakerEvents[1].clock, 200);
  EXPECT_FALSE(host.speakerEvents[1].on);
}

}  // namespace
}  // namespace headless
