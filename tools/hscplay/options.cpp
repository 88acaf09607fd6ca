// hscplay's command line, parsed strictly: every refusal names its option.
#include "options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "opl2/opl2.h"

namespace hscplay {
namespace {

bool AllDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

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

bool ParseLoops(const std::string& text, int& loops) {
  if (!AllDigits(text, 0, text.size()) || text.size() > 3) return false;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxLoops) return false;
  loops = value;
  return true;
}

bool Renders(const Options& o) {
  return !o.wav.empty() || !o.opl_log.empty() || !o.vgm.empty() || !o.dro.empty();
}

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  bool options_ended = false;
  std::set<std::string> given;  // the value options seen: each may come once
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    if (arg == "--info") {
      o.info = true;
      continue;
    }
    if (arg == "--force") {
      o.force = true;
      continue;
    }
    std::string* path = arg == "--wav"       ? &o.wav
                        : arg == "--opl-log" ? &o.opl_log
                        : arg == "--vgm"     ? &o.vgm
                        : arg == "--dro"     ? &o.dro
                                             : nullptr;
    const bool takes_value =
        path != nullptr || arg == "--seconds" || arg == "--loops" || arg == "--dac";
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
    const std::string value = argv[++i];
    if (path != nullptr) {
      if (value.empty()) {
        error = arg + " needs a file name, not an empty one";
        return false;
      }
      *path = value;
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
    } else if (!ParseLoops(value, o.loops)) {
      error = "--loops takes a whole number from 1 to 100, not '" + value + "'";
      return false;
    }
  }
  if (o.help || o.version) return true;
  if (o.files.empty()) {
    error = "no module named";
    return false;
  }
  if (given.count("--loops") && given.count("--seconds")) {
    error = "--loops and --seconds exclude each other";
    return false;
  }
  if (o.info && Renders(o)) {
    error = "--info plays nothing: it cannot be used with --wav, --opl-log, --vgm or --dro";
    return false;
  }
  return true;
}

const char* UsageText() {
  return "usage: hscplay [--loops N | --seconds S] [--wav OUT] [--opl-log OUT] [--vgm OUT]\n"
         "               [--dro OUT] [--dac on|off] [--force] MODULE...\n"
         "       hscplay --info MODULE...\n"
         "       hscplay --version\n"
         "Plays HSC-Tracker modules (.hsc, packed .hsp) aloud, or renders them to files.\n"
         "With several modules, each OUT names a directory (ending in /).\n"
         "--dac on: the WAV and the sound through the chip's YM3014B DAC (default off:\n"
         "the linear samples); --opl-log, --vgm and --dro are the same either way.\n";
}

}  // namespace hscplay
