// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of the host's options.
#include "host/run/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "host/output/output_identity.h"

namespace host {

const char kUsage[] =
    "usage: vitreous [--headless | --mute] [--pace machine|frame] [--dac on|off]\n"
    "                [--esc-at SECONDS | --esc-after-frames N] [--record DIR]\n"
    "                [--opl-log FILE] [--vgm FILE] [--dro FILE]\n"
    "                [--video FILE [--video-scale AxB | --video-size WxH]]\n"
    "  --headless          no window and no sound; the emulated clock runs flat out\n"
    "  --mute              a window without sound\n"
    "  --pace machine      the period PC's speed (default); a frame at every retrace\n"
    "  --pace frame        no waiting for the retrace; a frame at every drawing step\n"
    "  --dac on            the sound as the chip's YM3014B DAC puts it out (10-bit\n"
    "                      mantissa, 3-bit exponent): the window, the page, music.wav\n"
    "                      and the video; --opl-log, --vgm and --dro are the same\n"
    "  --dac off           the synthesizer's linear samples (default)\n"
    "  --esc-at SECONDS    press Esc at this emulated time from the start\n"
    "  --esc-after-frames N  press Esc so that exactly N lens frames are shown\n"
    "  --record DIR        every frame as DIR/NNNNNN.png, frames.tsv, music.wav\n"
    "  --opl-log FILE      every OPL2 register write as TICK RR VV SAMPLE\n"
    "  --vgm FILE          the music as a VGM file\n"
    "  --dro FILE          the music as a DOSBox Raw OPL capture\n"
    "  --video FILE        the run as a video: FILE.avi lossless, FILE.mp4 H.264\n"
    "  --video-scale AxB   .avi: 320·A by 200·B pixels (default 2x2)\n"
    "  --video-size WxH    .mp4: the frame size (default 1600x1200)\n"
    "  --version           the version of the package\n";

namespace {

// Plain decimal digits only: no sign, blank, exponent or hexadecimal, which
// strtod and strtol would take.
bool AllDigits(const char* text, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "12" or "12.5".
bool ParseSeconds(const char* text, double* out) {
  const char* point = std::strchr(text, '.');
  const size_t whole = point ? static_cast<size_t>(point - text) : std::strlen(text);
  if (!AllDigits(text, whole) || (point && !AllDigits(point + 1, std::strlen(point + 1))))
    return false;
  const double v = std::strtod(text, nullptr);
  if (!std::isfinite(v) || v > kMaxEscAtSeconds) return false;
  *out = v;
  return true;
}

bool ParseCount(const char* text, long* out) {
  if (!AllDigits(text, std::strlen(text))) return false;
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  if (errno || v < 1 || v > kMaxEscAfterFrames) return false;
  *out = v;
  return true;
}

// Two outputs that would be one file, or one inside the other's directory,
// are refused before anything is made: the second would find the first in its
// place only once the run had been made.
std::string OutputsFault(const Options& o) {
  const std::pair<const char*, const std::string*> outputs[] = {{"--record", &o.record_dir},
                                                                {"--opl-log", &o.opl_log_path},
                                                                {"--vgm", &o.vgm_path},
                                                                {"--dro", &o.dro_path},
                                                                {"--video", &o.video_path}};
  std::vector<std::string> paths;
  for (const auto& output : outputs) paths.push_back(*output.second);
  const std::optional<PathClash> clash = FindOutputClash(paths);
  if (!clash) return "";
  const auto named = [&](size_t i) {
    return std::string(outputs[i].first) + " " + *outputs[i].second;
  };
  return named(clash->first) + (clash->inside ? " lies inside " : " and ") + named(clash->second) +
         (clash->inside ? "" : " are the same file") + "; give each output a name of its own";
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  Options o;
  std::set<std::string> given;  // the options seen: each may come once
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        *error = arg + " needs " + what;
        return nullptr;
      }
      if (!given.insert(arg).second) {
        *error = arg + " is given twice; give it once";
        return nullptr;
      }
      return argv[++i];
    };
    // A value through its parser; false, with the message of what the option
    // takes, when it is missing or is not one.
    auto parsed = [&](const char* what, const char* takes, auto parse, auto* out) {
      const char* v = value(what);
      if (!v) return false;
      if (parse(v, out)) return true;
      *error = arg + " takes " + takes + ", not '" + v + "'";
      return false;
    };
    // A flag given twice is as much a slip as a value given twice.
    auto flag = [&](const char* name) {
      if (given.insert(name).second) return true;
      *error = std::string(name) + " is given twice; give it once";
      return false;
    };
    if (arg == "--headless") {
      if (!flag("--headless")) return std::nullopt;
      o.headless = true;
    } else if (arg == "--mute") {
      if (!flag("--mute")) return std::nullopt;
      o.mute = true;
    } else if (arg == "--help" || arg == "-h") {
      if (!flag("--help")) return std::nullopt;
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--pace") {
      const char* v = value("machine or frame");
      if (!v) return std::nullopt;
      if (std::strcmp(v, "machine") == 0) {
        o.pace = pc::Pace::kMachine;
      } else if (std::strcmp(v, "frame") == 0) {
        o.pace = pc::Pace::kFrame;
      } else {
        *error = "--pace takes machine or frame, not " + std::string(v);
        return std::nullopt;
      }
    } else if (arg == "--dac") {
      const char* v = value("on or off");
      if (!v) return std::nullopt;
      if (!ParseChipOutput(v, &o.chip_output)) {
        *error = "--dac takes on or off, not " + std::string(v);
        return std::nullopt;
      }
    } else if (arg == "--esc-at") {
      double seconds;
      if (!parsed("a number of seconds", kEscAtTakes, ParseSeconds, &seconds)) return std::nullopt;
      o.esc_at_seconds = seconds;
    } else if (arg == "--esc-after-frames") {
      long frames;
      if (!parsed("a number of frames", kEscAfterFramesTakes, ParseCount, &frames))
        return std::nullopt;
      o.esc_after_frames = frames;
    } else if (arg == "--record" || arg == "--opl-log" || arg == "--vgm" || arg == "--dro") {
      const char* v = value(arg == "--record" ? "a directory" : "a file name");
      if (!v) return std::nullopt;
      if (!*v) {
        *error = arg + " needs a name";
        return std::nullopt;
      }
      std::string& target = arg == "--record"    ? o.record_dir
                            : arg == "--opl-log" ? o.opl_log_path
                            : arg == "--vgm"     ? o.vgm_path
                                                 : o.dro_path;
      target = v;
    } else if (arg == "--video" || arg == "--video-scale" || arg == "--video-size") {
      // Read with the other video options by host/video.
      const char* v = value(arg == "--video"         ? "a file name"
                            : arg == "--video-scale" ? "AxB"
                                                     : "WxH");
      if (!v) return std::nullopt;
      if (arg == "--video") {
        o.video_path = v;
        o.video_path_given = true;
      } else if (arg == "--video-scale") {
        o.video_scale_text = v;
        o.video_scale_given = true;
      } else {
        o.video_size_text = v;
        o.video_size_given = true;
      }
    } else {
      *error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  // --headless has no sound to mute: asking for both is asking for two runs.
  if (o.headless && o.mute) {
    *error = "--headless and --mute exclude each other";
    return std::nullopt;
  }
  if (o.esc_at_seconds && o.esc_after_frames) {
    *error = "--esc-at and --esc-after-frames exclude each other";
    return std::nullopt;
  }
  if (std::string fault = OutputsFault(o); !fault.empty()) {
    *error = fault;
    return std::nullopt;
  }
  return o;
}

}  // namespace host
