// The hosts' wake-up and sleep: what the signal handlers record, a notify from another thread
// ending a sleep with no time-out, and the handlers put back.
#include "host/common/wakeup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "host/common/poll_sleep.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool readable(const host::Wakeup& w) {
  pollfd fd{w.fd(), POLLIN, 0};
  return host::sleep_until({&fd, 1}, Clock::now()) == 1;
}

TEST(Wakeup, EachSignalIsRecordedAsWhatItMeansAndWakesTheSleep) {
  struct Case {
    int signal;
    host::SignalsSeen want;
  };
  const Case cases[] = {{SIGINT, {true, false, false}},
                        {SIGTERM, {true, false, false}},
                        {SIGHUP, {true, false, false}},
                        {SIGWINCH, {false, true, false}},
                        {SIGCONT, {false, false, true}}};
  const host::Wakeup w(host::Wakeup::Signals::Caught);
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    EXPECT_FALSE(readable(w));
    ASSERT_EQ(::raise(c.signal), 0);
    EXPECT_TRUE(readable(w));
    const host::SignalsSeen s = w.take();
    EXPECT_EQ(s.end, c.want.end);
    EXPECT_EQ(s.resized, c.want.resized);
    EXPECT_EQ(s.continued, c.want.continued);
    EXPECT_FALSE(readable(w)) << "taken";
    const host::SignalsSeen again = w.take();
    EXPECT_FALSE(again.end || again.resized || again.continued) << "each signal is seen once";
  }
  // Several at once, before a take: all of them.
  ::raise(SIGWINCH);
  ::raise(SIGTERM);
  ::raise(SIGCONT);
  const host::SignalsSeen s = w.take();
  EXPECT_TRUE(s.end && s.resized && s.continued);
}

TEST(Wakeup, ANotifyFromAnotherThreadEndsASleepWithoutATimeOut) {
  const host::Wakeup w;
  std::thread other([&] {
    std::this_thread::sleep_for(50ms);
    w.notify();
  });
  pollfd fd{w.fd(), POLLIN, 0};
  const auto before = Clock::now();
  EXPECT_EQ(host::sleep_until({&fd, 1}, std::nullopt), 1);
  EXPECT_GE(Clock::now() - before, 40ms);
  other.join();
  const host::SignalsSeen s = w.take();
  EXPECT_FALSE(s.end || s.resized || s.continued) << "a notify is no signal";
  EXPECT_FALSE(readable(w));
  // Many notifies fill no more than the pipe and are one wake-up.
  for (int i = 0; i < 100000; ++i) w.notify();
  EXPECT_TRUE(readable(w));
  w.take();
  EXPECT_FALSE(readable(w));
}

TEST(Wakeup, TheSleepEndsAtItsTime) {
  const host::Wakeup w;
  pollfd fd{w.fd(), POLLIN, 0};
  const auto until = Clock::now() + 30ms;
  EXPECT_EQ(host::sleep_until({&fd, 1}, until), 0);
  EXPECT_GE(Clock::now(), until);
  EXPECT_EQ(host::sleep_until({&fd, 1}, Clock::now() - 1s), 0) << "a time past: no sleep";
}

TEST(Wakeup, OneCatchesTheSignalsAtATimeAndPutsThePreviousHandlersBack) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    const host::Wakeup w(host::Wakeup::Signals::Caught);
    EXPECT_THROW(host::Wakeup(host::Wakeup::Signals::Caught), std::logic_error);
    const host::Wakeup plain;  // one that catches nothing can be made beside it
    ::raise(SIGTERM);
    EXPECT_TRUE(w.take().end);
    EXPECT_FALSE(plain.take().end);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  const host::Wakeup again(host::Wakeup::Signals::Caught);  // free to catch them again
  ::raise(SIGINT);
  EXPECT_TRUE(again.take().end);
}

}  // namespace
