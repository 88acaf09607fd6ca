// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay's command line, parsed strictly: every refusal names its option.
#include "host/hscplay/options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "opl2/opl2.h"

namespace hscplay {
namespace {

// Turns the command line into Options in one pass from left to right, then checks which options
// may go together. The value parsers write their result only once the whole text is accepted, so a
// refused value leaves the default alone. They rely on this digit test, which also refuses an
// empty range, to keep signs, spaces and exponents away from atoi and strtod. ParseOptions itself
// fills Options as it goes, so after a false return its contents are incomplete and only the error
// is of use.
bool AllDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

// Digits are required on both sides of a point: 0.5 passes, while .5 and 5. do not. At 49,716 Hz,
// 0.00001 s is 0.497 of a sample, rounds to none and is refused.
bool ParseSeconds(const std::string& text, double& seconds) {
  const size_t dot = text.find('.');
  const size_t whole_end = dot == std::string::npos ? text.size() : dot;
  if (!AllDigits(text, 0, whole_end)) return false;
  if (dot != std::string::npos && !AllDigits(text, dot + 1, text.size())) return false;
  // Long runs of digits would only lose precision on the way to the range check.
  if (whole_end > 5) return false;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!(value > 0.0 && value <= kMaxSeconds)) return false;
  // A rendering holds round(S × rate) samples: a length of none is no rendering.
  if (std::llround(value * opl::kOplRateHz) < 1) return false;
  seconds = value;
  return true;
}

bool ParseChannelList(const std::string& text, uint16_t& channels) {
  // Bit 0 stands for channel 1: "1,3" gives 5 and "2-4" gives 14. Channels named twice simply
  // merge.
  uint16_t bits = 0;
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    const std::string item =
        text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const size_t dash = item.find('-');
    const std::string first = item.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
    // The length tests come first because an item may be empty, as in "1,,3" or after a trailing
    // comma. They also stop "1-2-3", whose last part is "2-3"; a range running backwards, such as
    // 4-2, fails on the order of its digits.
    if (first.size() != 1 || last.size() != 1 || first[0] < '1' || first[0] > '9' ||
        last[0] < first[0] || last[0] > '9')
      return false;
    for (char c = first[0]; c <= last[0]; ++c) bits |= static_cast<uint16_t>(1u << (c - '1'));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  channels = bits;
  return true;
}

bool ParseStart(const std::string& text, StartPoint& start) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    // ParseSeconds refuses zero, which is no length but is a valid place to start, so it is taken
    // here.
    if (text == "0") {
      start = StartPoint{true, 0, -1, 0};
      return true;
    }
    double seconds = 0;
    if (!ParseSeconds(text, seconds)) return false;
    // The -1 where an order entry would go marks a start given in seconds.
    start = StartPoint{true, seconds, -1, 0};
    return true;
  }
  // At most three digits before the colon and two after it, so atoi cannot overflow; the real
  // ranges are checked on the numbers below. "3:16" gives order entry 3, row 16, both decimal.
  if (!AllDigits(text, 0, colon) || !AllDigits(text, colon + 1, text.size()) || colon > 3 ||
      text.size() - colon - 1 > 2)
    return false;
  const int order = std::atoi(text.substr(0, colon).c_str());
  const int row = std::atoi(text.substr(colon + 1).c_str());
  if (order > 255 || row > 63) return false;
  start = StartPoint{true, 0, order, row};
  return true;
}

bool ParseLoops(const std::string& text, int& loops) {
  // The length limit keeps atoi in range; leading zeros pass, so 007 is 7.
  if (!AllDigits(text, 0, text.size()) || text.size() > 3) return false;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxLoops) return false;
  loops = value;
  return true;
}

// ParseOptions and main both use this to tell rendering from playing aloud, so a new kind of
// output has to be added here as well.
bool Renders(const Options& o) {
  return !o.wav.empty() || !o.opl_log.empty() || !o.vgm.empty() || !o.dro.empty() ||
         !o.stems.empty();
}

// No solo at all means nothing is left out on that account, not everything. A mute wins over a
// solo: muted 1 and soloed 3 (channels 1 and 2) give 1FDh, so only channel 2 sounds. The mask
// drops the high bits that ~ sets.
uint16_t ChannelsLeftOut(int muted, int soloed) {
  return static_cast<uint16_t>((muted | (soloed != 0 ? ~soloed : 0)) &
                               ((1 << opl::kOplChannels) - 1));
}

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  bool options_ended = false;
  std::set<std::string> given;  // the options seen: each may come once
  uint16_t mutes = 0;
  uint16_t solos = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" and an empty argument count as modules here. After "--" so does everything else,
    // which lets a module's name begin with a dash.
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    bool* flag = arg == "--help" || arg == "-h" ? &o.help
                 : arg == "--info"              ? &o.info
                 : arg == "--force"             ? &o.force
                 : arg == "--version"           ? &o.version
                 : arg == "--paused"            ? &o.paused
                                                : nullptr;
    if (flag != nullptr) {
      // Both spellings share one entry, so -h --help is refused as given twice.
      const std::string name = arg == "-h" ? "--help" : arg;
      if (!given.insert(name).second) {
        error = name + " is given twice; give it once";
        return false;
      }
      *flag = true;
      continue;
    }
    if (arg == "--list-devices") {
      o.list_devices = true;
      continue;
    }
    std::string* path = arg == "--wav"       ? &o.wav
                        : arg == "--opl-log" ? &o.opl_log
                        : arg == "--vgm"     ? &o.vgm
                        : arg == "--dro"     ? &o.dro
                        : arg == "--stems"   ? &o.stems
                                             : nullptr;
    // Settled before the next argument is looked at, so that a mistyped option at the end of the
    // line is called unknown and not short of a value.
    const bool takes_value = path != nullptr || arg == "--seconds" || arg == "--loops" ||
                             arg == "--dac" || arg == "--mute" || arg == "--solo" ||
                             arg == "--start" || arg == "--rate" || arg == "--device";
    if (!takes_value) {
      error = "unknown option " + arg;
      return false;
    }
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    if (!given.insert(arg).second) {
      error = arg + " is given twice; give it once";
      return false;
    }
    // The next argument is taken whatever it looks like, which is what lets "--wav -" name
    // standard output.
    const std::string value = argv[++i];
    if (path != nullptr) {
      if (value.empty()) {
        error = arg + " needs a file name, not an empty one";
        return false;
      }
      *path = value;
      // --stems always names a directory.
      if (path == &o.stems && value.back() != '/') o.stems += '/';
    } else if (arg == "--seconds") {
      if (!ParseSeconds(value, o.seconds)) {
        error =
            "--seconds takes a number of seconds above 0 and up to 3600 (digits and a "
            "decimal point, at least one sample at 49,716 Hz), not '" +
            value + "'";
        return false;
      }
    } else if (arg == "--dac") {
      if (!host::ParseChipOutput(value, &o.output)) {
        error = "--dac takes on or off, not '" + value + "'";
        return false;
      }
    } else if (arg == "--mute" || arg == "--solo") {
      uint16_t channels = 0;
      if (!ParseChannelList(value, channels)) {
        error =
            arg + " takes channel numbers from 1 to 9 (such as 1,3 or 2-4), not '" + value + "'";
        return false;
      }
      // Kept apart until the whole line is read, so --mute and --solo combine the same way in
      // either order.
      if (arg == "--mute") mutes = channels;
      if (arg == "--solo") solos = channels;
    } else if (arg == "--start") {
      if (!ParseStart(value, o.start)) {
        error =
            "--start takes seconds (such as 75.5) or an order entry and row (such as 3:16), not "
            "'" +
            value + "'";
        return false;
      }
    } else if (arg == "--device") {
      if (value.empty()) {
        error = "--device needs a device's name (hscplay --list-devices names them)";
        return false;
      }
      o.device = value;
    } else if (arg == "--rate") {
      // Compared as text, so only these exact spellings pass and atoi below needs no check.
      if (value != "49716" && value != "48000" && value != "44100") {
        error = "--rate takes 49716, 48000 or 44100, not '" + value + "'";
        return false;
      }
      o.rate_hz = std::atoi(value.c_str());
    } else if (value == "inf") {
      // Only --loops can get this far. A new option that takes a value needs its own branch above,
      // or its value would be read as a loop count.
      o.loops_forever = true;
    } else if (!ParseLoops(value, o.loops)) {
      error = "--loops takes a whole number from 1 to 100, or inf, not '" + value + "'";
      return false;
    }
  }
  o.muted_channels = ChannelsLeftOut(mutes, solos);
  // These need no module, so they leave before the checks on combinations; errors found during the
  // pass above still come first. --list-devices with a module goes on, to be refused further down.
  if (o.help || o.version || (o.list_devices && o.files.empty())) return true;
  if (o.files.empty()) {
    error = "no module named";
    return false;
  }
  // From --start on, --seconds takes a stretch of the song as it plays whole.
  if (given.count("--loops") && given.count("--seconds") && !o.start.given) {
    error = "--loops and --seconds exclude each other";
    return false;
  }
  // Testing for --seconds is enough: next to --loops it has already been refused unless --start is
  // there too.
  if (o.loops_forever && Renders(o) && !given.count("--seconds")) {
    error = "--loops inf plays forever: a rendering of it needs --start and --seconds";
    return false;
  }
  // --wav and --stems may still be combined with --start.
  if (o.start.given && (!o.opl_log.empty() || !o.vgm.empty() || !o.dro.empty())) {
    error = "--start begins the sound only: it cannot be used with --opl-log, --vgm or --dro";
    return false;
  }
  if (o.list_devices) {
    error = "--list-devices plays nothing: give it alone";
    return false;
  }
  if (!o.device.empty() && (Renders(o) || o.info)) {
    error = "--device is the sound device's: it cannot be used with --info or an output";
    return false;
  }
  if (o.paused && (Renders(o) || o.info)) {
    error = "--paused is for playing aloud: it cannot be used with --info or an output";
    return false;
  }
  // The test is on the value, not on the option having been given, so --rate 49716 passes without
  // a WAV.
  if (o.rate_hz != opl::kOplRateHz && o.wav.empty() && o.stems.empty()) {
    error = "--rate is the WAV's: it needs --wav or --stems";
    return false;
  }
  if (o.info && Renders(o)) {
    error =
        "--info plays nothing: it cannot be used with --wav, --opl-log, --vgm, --dro or "
        "--stems";
    return false;
  }
  return true;
}

// The text ends in a newline of its own, and main prints it as it stands, also after an error.
// Nothing ties it to ParseOptions, so an option changed there must be changed here by hand.
const char* UsageText() {
  return "usage: hscplay [--loops N|inf | --seconds S] [--start TIME] [--wav OUT]\n"
         "               [--opl-log OUT] [--vgm OUT] [--dro OUT] [--stems DIR]\n"
         "               [--mute LIST] [--solo LIST] [--rate HZ] [--dac on|off] [--force]\n"
         "               [--device NAME] [--paused] MODULE...\n"
         "       hscplay --info MODULE...\n"
         "       hscplay --version\n"
         "       hscplay --list-devices\n"
         "Plays HSC-Tracker modules (.hsc, packed .hsp) aloud, or renders them to files.\n"
         "With several modules, each OUT names a directory (ending in /); OUT - is\n"
         "standard output (one module). --mute and --solo take channels (1,3 or 2-4)\n"
         "and leave them out of the sound, or all but them; --stems writes one WAV per\n"
         "channel. --start takes seconds or ORDER:ROW; --rate 44100 or 48000 for the WAV.\n"
         "--device NAME plays through that sound device (--list-devices names them).\n"
         "--paused starts the first song paused where it starts (space plays it).\n"
         "--dac on: the WAV and the sound through the chip's YM3014B DAC (default off:\n"
         "the linear samples); --opl-log, --vgm and --dro are the same either way.\n";
}

}  // namespace hscplay
