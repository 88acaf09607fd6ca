// SPDX-License-Identifier: GPL-2.0-or-later
// The host's option parser on arbitrary arguments: a refusal says why; what
// it accepts keeps the options' own rules (each option at most once, never
// --headless with --mute), every field holds what its option was given (the
// video options their texts, which host/video reads), and
// the options written out again as arguments parse to the same options.
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_targets.h"
#include "host/run/options.h"

namespace fuzz {
namespace {

constexpr size_t kMostArguments = 64;
constexpr double kLongestEscAtSeconds = 1e6;
// Enough fraction digits to write any double of the accepted range exactly.
constexpr int kExactFractionDigits = 1080;

struct ParseResult {
  std::optional<host::Options> options;
  std::string error;
};

ParseResult Parse(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;  // the parser may expect writable strings
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ParseResult result;
  result.options =
      host::ParseOptions(static_cast<int>(argv.size() - 1), argv.data(), &result.error);
  return result;
}

bool Same(const host::Options& a, const host::Options& b) {
  return a.headless == b.headless && a.mute == b.mute && a.pace == b.pace &&
         a.esc_at_seconds == b.esc_at_seconds && a.esc_after_frames == b.esc_after_frames &&
         a.record_dir == b.record_dir && a.opl_log_path == b.opl_log_path &&
         a.vgm_path == b.vgm_path && a.dro_path == b.dro_path && a.help == b.help &&
         a.chip_output == b.chip_output && a.video_path == b.video_path &&
         a.video_scale_text == b.video_scale_text && a.video_size_text == b.video_size_text &&
         a.video_path_given == b.video_path_given && a.video_scale_given == b.video_scale_given &&
         a.video_size_given == b.video_size_given;
}

// Plain digits and a point, exactly the double's value.
std::string ExactDecimal(double v) {
  std::vector<char> text(kExactFractionDigits + 32);
  std::snprintf(text.data(), text.size(), "%.*f", kExactFractionDigits, v);
  std::string s = text.data();
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

struct VideoText {
  const char* option;
  bool given;
  const std::string& text;
};

// The video options by name, as given.
std::array<VideoText, 3> VideoTexts(const host::Options& o) {
  return {{{"--video", o.video_path_given, o.video_path},
           {"--video-scale", o.video_scale_given, o.video_scale_text},
           {"--video-size", o.video_size_given, o.video_size_text}}};
}

std::vector<std::string> AsArguments(const host::Options& o) {
  std::vector<std::string> args = {"intro"};
  if (o.headless) args.push_back("--headless");
  if (o.mute) args.push_back("--mute");
  if (o.help) args.push_back("--help");
  args.push_back("--pace");
  args.push_back(o.pace == pc::Pace::kFrame ? "frame" : "machine");
  args.push_back("--dac");
  args.push_back(o.chip_output == host::ChipOutput::kDac ? "on" : "off");
  if (o.esc_at_seconds) {
    args.push_back("--esc-at");
    args.push_back(ExactDecimal(*o.esc_at_seconds));
  }
  if (o.esc_after_frames) {
    args.push_back("--esc-after-frames");
    args.push_back(std::to_string(*o.esc_after_frames));
  }
  const std::pair<const char*, const std::string*> paths[] = {{"--record", &o.record_dir},
                                                              {"--opl-log", &o.opl_log_path},
                                                              {"--vgm", &o.vgm_path},
                                                              {"--dro", &o.dro_path}};
  for (const auto& [option, path] : paths) {
    if (path->empty()) continue;
    args.push_back(option);
    args.push_back(*path);
  }
  for (const VideoText& v : VideoTexts(o)) {
    if (!v.given) continue;
    args.push_back(v.option);
    args.push_back(v.text);
  }
  return args;
}

std::string RuleFault(const host::Options& o) {
  if (o.pace != pc::Pace::kMachine && o.pace != pc::Pace::kFrame) return "a pace of no option";
  if (o.esc_at_seconds && o.esc_after_frames) return "both Esc times accepted";
  if (o.esc_at_seconds && !(*o.esc_at_seconds >= 0 && *o.esc_at_seconds <= kLongestEscAtSeconds))
    return "--esc-at accepted outside 0 to 1e6 seconds";
  if (o.esc_after_frames && *o.esc_after_frames < 1) return "--esc-after-frames accepted below 1";
  if (o.headless && o.mute) return "--headless and --mute both accepted";
  return "";
}

// The arguments read the plain way: which flags were given, and the last
// value given to each option that takes one.
struct GivenArguments {
  bool headless = false;
  bool mute = false;
  bool help = false;
  std::map<std::string, std::string> last_value;
  bool repeated = false;  // an option (flag or value) given more than once
};

GivenArguments ReadGiven(const std::vector<std::string>& args) {
  static const std::set<std::string> kTakesValue = {
      "--pace", "--esc-at", "--esc-after-frames", "--record",     "--opl-log", "--vgm",
      "--dro",  "--video",  "--video-scale",      "--video-size", "--dac"};
  GivenArguments given;
  std::set<std::string> seen;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string name = a == "-h" ? "--help" : a;
    if (a == "--headless" || a == "--mute" || name == "--help" ||
        (kTakesValue.count(a) && i + 1 < args.size()))
      given.repeated |= !seen.insert(name).second;
    if (a == "--headless") given.headless = true;
    if (a == "--mute") given.mute = true;
    if (name == "--help") given.help = true;
    if (kTakesValue.count(a) && i + 1 < args.size()) given.last_value[a] = args[++i];
  }
  return given;
}

std::string FieldFault(const GivenArguments& given, const host::Options& o) {
  auto value_of = [&](const char* option) {
    auto it = given.last_value.find(option);
    return it == given.last_value.end() ? std::string() : it->second;
  };
  if (given.repeated) return "an option given twice accepted";
  if (o.headless != given.headless || o.mute != given.mute || o.help != given.help)
    return "a flag's field differs from the arguments";
  if ((o.pace == pc::Pace::kFrame) != (value_of("--pace") == "frame"))
    return "the pace differs from --pace's value";
  if ((o.chip_output == host::ChipOutput::kDac) != (value_of("--dac") == "on"))
    return "the output stage differs from --dac's value";
  if (o.esc_at_seconds.has_value() != (given.last_value.count("--esc-at") > 0) ||
      o.esc_after_frames.has_value() != (given.last_value.count("--esc-after-frames") > 0))
    return "an Esc time set without its option, or its option without it";
  if (o.record_dir != value_of("--record") || o.opl_log_path != value_of("--opl-log") ||
      o.vgm_path != value_of("--vgm") || o.dro_path != value_of("--dro"))
    return "a path's field differs from its option's value";
  for (const VideoText& v : VideoTexts(o))
    if (v.given != (given.last_value.count(v.option) > 0) || v.text != value_of(v.option))
      return "a video option's text differs from its value";
  return "";
}

}  // namespace

std::string OptionsOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"intro"};
  std::string current;
  for (size_t i = 0; i < size && args.size() < kMostArguments; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0 && args.size() < kMostArguments) args.push_back(current);

  const ParseResult first = Parse(args);
  const ParseResult again = Parse(args);
  if (first.options.has_value() != again.options.has_value() || first.error != again.error)
    return "the same arguments parsed two ways";
  if (!first.options) return first.error.empty() ? "refused without a message" : "";
  if (!Same(*first.options, *again.options)) return "the same arguments parsed two ways";
  std::string fault = RuleFault(*first.options);
  if (fault.empty()) fault = FieldFault(ReadGiven(args), *first.options);
  if (!fault.empty()) return fault;

  const ParseResult written_out = Parse(AsArguments(*first.options));
  if (!written_out.options) return "options written out are refused: " + written_out.error;
  if (!Same(*first.options, *written_out.options))
    return "options written out parse to other options";
  return "";
}

}  // namespace fuzz
