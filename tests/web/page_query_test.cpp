// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query as the host's options: one rule for the page and the
// program, each name once, the window's values, clear refusals.
#include "host/web/page_query.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses query strings as a page would pass them and checks either the options that come out or
// the exact refusal. Accepted queries cover defaults, switches and percent-decoding, while a table
// pairs refused ones with their full message. ParsePageQuery returns an optional-like result and
// writes the reason to error, which the tests print when a good query is refused.
TEST(PageQuery, TakesWhatThePageCanDo) {
  std::string error;
  auto o = host::ParsePageQuery("?pace=frame&esc-after-frames=300", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->pace, pc::Pace::kFrame);
  EXPECT_EQ(o->esc_after_frames, 300);
  EXPECT_FALSE(o->mute);

  // An empty query is valid and gives the defaults.
  o = host::ParsePageQuery("", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->pace, pc::Pace::kMachine);

  // The leading "?" may be missing, empty parts between "&" are skipped, and a bare mute counts as
  // mute=1.
  for (const char* query : {"?mute", "?mute=1", "mute=1", "?&mute&"}) {
    o = host::ParsePageQuery(query, &error);
    ASSERT_TRUE(o) << query << ": " << error;
    EXPECT_TRUE(o->mute) << query;
  }
  o = host::ParsePageQuery("?mute=0", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->mute);
  EXPECT_EQ(o->chip_output, host::ChipOutput::kLinear);

  o = host::ParsePageQuery("?dac=on", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->chip_output, host::ChipOutput::kDac);
  o = host::ParsePageQuery("?dac=off", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->chip_output, host::ChipOutput::kLinear);
}

// The decimal's double is the one strtod gives (the window's), so Esc comes
// at the same emulated time.
TEST(PageQuery, EscAtIsTheNearestDouble) {
  // Leading and trailing zeros, the upper limit itself, and fractions with no exact double, where
  // a careless conversion would be off in the last bit.
  const char* const values[] = {"0",
                                "12",
                                "12.5",
                                "0.1",
                                "7.3",
                                "000001.250000",
                                "999999.999999999",
                                "1000000",
                                "0.0000000000000000000001"};
  for (const char* value : values) {
    std::string error;
    const auto o = host::ParsePageQuery(std::string("?esc-at=") + value, &error);
    ASSERT_TRUE(o) << value << ": " << error;
    // Exact equality on purpose: a result one bit away from strtod's is a failure.
    EXPECT_EQ(*o->esc_at_seconds, std::strtod(value, nullptr)) << value;
  }
}

TEST(PageQuery, RefusesWithOneLine) {
  struct Case {
    const char* query;
    const char* error;
  };
  // A name given twice is refused even with equal values, as dac=on&dac=on shows. A bare pace or
  // dac counts as an empty value and is refused, unlike a bare mute. Bad values are quoted as
  // typed, still escaped, so 1%00 puts no NUL in the message. Options that the program has but the
  // page lacks get their own message, apart from unknown names.
  const Case cases[] = {
      {"?pace=machine&pace=frame", "pace is given twice; give it once"},
      {"?mute&mute=0", "mute is given twice; give it once"},
      {"?pace=fast", "pace takes machine or frame, not 'fast'"},
      {"?pace", "pace takes machine or frame, not ''"},
      {"?mute=yes", "mute takes 1 or 0, not 'yes'"},
      {"?dac=1", "dac takes on or off, not '1'"},
      {"?dac", "dac takes on or off, not ''"},
      {"?dac=on&dac=on", "dac is given twice; give it once"},
      {"?esc-at=1%00", "esc-at takes a number of seconds from 0 to 1000000, not '1%00'"},
      {"?esc-at=1e3", "esc-at takes a number of seconds from 0 to 1000000, not '1e3'"},
      {"?esc-at=-1", "esc-at takes a number of seconds from 0 to 1000000, not '-1'"},
      {"?esc-at=1000000.5", "esc-at takes a number of seconds from 0 to 1000000, not '1000000.5'"},
      {"?esc-at=12.", "esc-at takes a number of seconds from 0 to 1000000, not '12.'"},
      {"?esc-at=%2B1", "esc-at takes a number of seconds from 0 to 1000000, not '%2B1'"},
      {"?esc-at=1234567890.1234567",
       "esc-at takes a number of seconds from 0 to 1000000, not "
       "'1234567890.1234567'"},
      {"?esc-after-frames=0",
       "esc-after-frames takes a whole number of frames from 1 to "
       "70000000, not '0'"},
      {"?esc-after-frames=70000001",
       "esc-after-frames takes a whole number of frames from 1 to "
       "70000000, not '70000001'"},
      {"?esc-after-frames=9999999999999999",
       "esc-after-frames takes a whole number of frames "
       "from 1 to 70000000, not '9999999999999999'"},
      {"?esc-at=1&esc-after-frames=5", "esc-at and esc-after-frames exclude each other"},
      {"?video=x.avi", "--video is not available in the page"},
      {"?record=rec", "--record is not available in the page"},
      {"?headless", "--headless is not available in the page"},
      {"?no-such-option", "unknown option 'no-such-option'"},
      {"?pace=fr%zzame", "the query has a bad %-escape in 'pace=fr%zzame'"},
      {"?pace=frame%2", "the query has a bad %-escape in 'pace=frame%2'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(host::ParsePageQuery(c.query, &error)) << c.query;
    // The whole text is compared, so a change of wording in the parser needs the same change in
    // the table.
    EXPECT_EQ(error, c.error) << c.query;
  }
}

TEST(PageQuery, DecodesNamesAndValues) {
  std::string error;
  // %61 is "a", %2D is "-" and %2E is ".", so the names must be decoded before they are looked up:
  // this reads pace=frame&esc-at=1.5.
  auto o = host::ParsePageQuery("?p%61ce=fr%61me&esc%2Dat=1%2E5", &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->pace, pc::Pace::kFrame);
  EXPECT_EQ(*o->esc_at_seconds, 1.5);
  // "+" is a blank, and a blank is no digit.
  EXPECT_FALSE(host::ParsePageQuery("?esc-at=1+2", &error));
}

}  // namespace
