// Numbers as text, blanks, waits across the tick wrap, the wait cursor, the run state.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/system.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

// Checks small runtime helpers and the initial values they rely on. Waiting is tested on a held
// clock: EventsEveryUi moves the tick count itself, so wait_ms sees time pass only while it waits
// for events. set_ui and hold_tick_count change global state, so a test that calls them directly
// also undoes them.
TEST(NumToStr, WidthPadsButNeverCuts) {
  struct Case {
    int32_t value;
    uint8_t width;
    const char* text;
  };
  // 42 in width 25 would be 23 blanks and two digits, but the result stops at 20 characters, so
  // only blanks remain. The lowest value is written as a subtraction because 2147483648 does not
  // fit an int.
  const Case cases[] = {
      {7, 4, "   7"},      {12345, 4, "12345"}, {-5, 3, " -5"},   {0, 0, "0"},
      {-2147483647 - 1, 0, "-2147483648"},       {42, 25, "                    "},
      {9999, 5, " 9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(num_to_str(c.value, c.width), c.text) << c.value;
}

TEST(Blanks, CountsAndCap) {
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(162).size(), 162u);
  EXPECT_EQ(blanks(200), std::string(162, ' '));
}

// Events arrive every `step_ms`: each wait for events returns after that time at the latest.
class EventsEveryUi : public ScriptedUi {
 public:
  explicit EventsEveryUi(uint32_t step_ms) : step_(step_ms) {}
  void wait_events(int32_t timeout_ms) override {
    waits.push_back(timeout_ms);
    // Whichever comes first ends the wait, the event or the timeout. The cast needs a timeout that
    // is not negative.
    platform::set_tick_count(platform::tick_count() +
                             std::min(step_, static_cast<uint32_t>(timeout_ms)));
  }

 private:
  uint32_t step_;
};

TEST(WaitMs, SleepsForTheRemainingTimeAcrossTheTickWrap) {
  struct Case {
    uint32_t event_step_ms;            // 0: no event comes
    std::vector<int32_t> waits;
  };
  // Each wait asks for what is left of 60 ms. With 25 ms steps that is 60, 35 and 10; with 7 ms
  // steps eight events use up 56 ms and leave 4.
  const Case cases[] = {{0, {60}}, {25, {60, 35, 10}}, {7, {60, 53, 46, 39, 32, 25, 18, 11, 4}}};
  for (const auto& c : cases) {
    // For "no event" the step is 1000, longer than the whole wait, so the timeout ends it.
    EventsEveryUi ui(c.event_step_ms == 0 ? 1000 : c.event_step_ms);
    set_ui(&ui);
    platform::hold_tick_count(true);  // only the scripted waits move the clock, however busy the machine
    // 21 ticks before the counter returns to 0, so a wait of 60 ends at 39.
    platform::set_tick_count(0xFFFFFFFFu - 20);
    const uint32_t start = platform::tick_count();
    wait_ms(60);
    const uint32_t end = platform::tick_count();
    platform::hold_tick_count(false);
    // `ui` dies at the end of this pass, so the global pointer must not keep its address.
    set_ui(nullptr);
    // The scripted clock moves only by the waits, so the pending events are processed first.
    EXPECT_EQ(ui.pumps, 1) << c.event_step_ms;
    EXPECT_EQ(ui.waits, c.waits) << c.event_step_ms;
    // Unsigned subtraction stays right across the wrap: 39 minus the start value gives 60.
    EXPECT_GE(end - start, 60u) << c.event_step_ms;
    EXPECT_LT(end, start) << "the wait crossed the wrap";
  }
}

TEST(WaitMs, ProcessesEventsOnceWithoutSleepingForZeroOrLess) {
  ScopedScriptedUi s;
  wait_ms(0);
  EXPECT_EQ(s.ui.pumps, 1);
  wait_ms(-5);
  EXPECT_EQ(s.ui.pumps, 2);
  EXPECT_TRUE(s.ui.waits.empty());
}

TEST(Hourglass, SwitchesTheCursor) {
  ScopedScriptedUi s;
  hourglass_on();
  EXPECT_TRUE(s.ui.wait_cursor);
  hourglass_off();
  EXPECT_FALSE(s.ui.wait_cursor);
}

TEST(RunState, StartsZeroedWithUnsetProcedures) {
  reset_run();
  RunState& r = rs();
  EXPECT_EQ(r.run_ok, 0);
  EXPECT_EQ(r.help_no, 0);
  EXPECT_TRUE(r.msg_insert.empty());
  EXPECT_EQ(viewer_state().db_export_proc, nullptr);
  // Unset means null, which is not the same as a procedure that does nothing.
  EXPECT_NE(viewer_state().db_export_proc, &empty_procedure);
  viewer_state().db_export_proc = empty_procedure;
  EXPECT_EQ(viewer_state().db_export_proc, &empty_procedure);
  r.msg_insert = std::string(80, 'x');
  EXPECT_EQ(r.msg_insert.size(), 50u);  // cut, not refused
}

TEST(Constants, EveryDataFileFitsABlockAndFreeEntriesAreEmpty) {
  for (const auto& e : data_file_table) {
    if (e.file_name.empty()) {
      EXPECT_EQ(e.record_size, 0);
      continue;
    }
    // A record and five further bytes must fit in one block.
    EXPECT_LE(e.record_size + 5, backup_block_size) << e.file_name;
  }
  EXPECT_EQ(data_file_table[1].record_size, 19052);
  // A free entry in fact exists, so the branch for empty names above is really taken.
  EXPECT_TRUE(data_file_table[8].file_name.empty());
}

}  // namespace
