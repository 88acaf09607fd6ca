// SPDX-License-Identifier: GPL-2.0-or-later
// `intro --headless --video FILE` as a user runs it, and the file read back
// as a player reads it: the lossless kind gives back the recorder's frames
// and music of the same run exactly; the H.264 kind keeps the count, the
// rate and the sound's length, and stays close to the recorder's picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movie_reader.h"
#include "png_reader.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRateNum = 125'875;
constexpr int kRateDen = 1'796;
constexpr int kHoldFrames = 211;  // the end picture, 3 s and a little more
constexpr int kChipRateHz = 49'716;
// A short show: Esc at 4 s, the lens having run for about a second.
constexpr const char* kEscAt = "4";
constexpr double kLensFrameMs = 3'700;

struct Result {
  int exit_code = -1;
  std::string err;
};

fs::path Scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("intro_movie_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The scratch directory goes with the test process.
class ScratchRemoval : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(Scratch()); }
};
[[maybe_unused]] const ::testing::Environment* const kScratchRemoval =
    ::testing::AddGlobalTestEnvironment(new ScratchRemoval);

fs::path ErrorFileOf(const fs::path& dir) {
  return dir.parent_path() / (dir.filename().string() + ".err");
}

// Starts intro (or another copy of it) in `dir`; file_size_limit > 0 caps
// every file it writes.
pid_t StartIntro(const fs::path& dir, const std::vector<std::string>& args,
                 rlim_t file_size_limit = 0, const std::string& binary = INTRO_BINARY) {
  fs::create_directories(dir);
  const fs::path err = ErrorFileOf(dir);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    if (file_size_limit) {
      const rlimit limit = {file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

Result WaitForIntro(pid_t child, const fs::path& dir) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test_support::FileText(ErrorFileOf(dir))};
}

Result RunIntro(const fs::path& dir, const std::vector<std::string>& args,
                rlim_t file_size_limit = 0, const std::string& binary = INTRO_BINARY) {
  return WaitForIntro(StartIntro(dir, args, file_size_limit, binary), dir);
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

struct RecordedFrame {
  double ms;
  int mode;
};

std::vector<RecordedFrame> ReadIndex(const fs::path& rec) {
  std::ifstream tsv(rec / "frames.tsv");
  std::vector<RecordedFrame> frames;
  for (std::string line; std::getline(tsv, line);) {
    std::istringstream fields(line);
    int index;
    RecordedFrame f;
    fields >> index >> f.ms >> std::hex >> f.mode;
    frames.push_back(f);
  }
  return frames;
}

std::vector<int16_t> ReadWav(const fs::path& path) {
  const std::string bytes = test_support::FileText(path);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// The recorder's frame n scaled nearest-neighbour to width × height, as
// 0x00RRGGBB: mode 13h from its indexed 320×200, text from its 720×400 RGB.
std::vector<uint32_t> RecorderPicture(const fs::path& rec, size_t n, int width, int height) {
  char name[16];
  std::snprintf(name, sizeof name, "%06zu.png", n);
  DecodedPng png;
  EXPECT_TRUE(DecodePng(test_support::FileBytes((rec / name).string()), &png)) << name;
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  const bool indexed = png.colour_type == 3;
  for (int y = 0; y < height; ++y) {
    const size_t sy = static_cast<size_t>(y) * png.height / static_cast<size_t>(height);
    for (int x = 0; x < width; ++x) {
      const size_t sx = static_cast<size_t>(x) * png.width / static_cast<size_t>(width);
      const uint8_t* p = indexed ? &png.palette[3 * png.pixels[sy * png.width + sx]]
                                 : &png.pixels[3 * (sy * png.width + sx)];
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
  }
  return out;
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const double d = static_cast<double>((a[i] >> shift) & 0xFF) - ((b[i] >> shift) & 0xFF);
      squares += d * d;
    }
  const double mse = squares / (3.0 * static_cast<double>(a.size()));
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// The first top-level box of an MP4 file among `a` and `b`.
std::string FirstBoxOf(const std::string& file, const char* a, const char* b) {
  size_t at = 0;
  while (at + 8 <= file.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(file.data() + at);
    const uint32_t size = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    const std::string type = file.substr(at + 4, 4);
    if (type == a || type == b) return type;
    if (size < 8) break;
    at += size;
  }
  return "";
}

// One run that records and writes the video at once, shared by the tests
// of its kind.
struct KindRun {
  fs::path dir, rec, video;
  Result result;
  std::vector<RecordedFrame> frames;
};

const KindRun& RunOfKind(const std::string& file) {
  static std::vector<std::unique_ptr<KindRun>> runs;
  for (const auto& r : runs)
    if (r->video.filename() == file) return *r;
  auto r = std::make_unique<KindRun>();
  r->dir = Scratch() / ("run_" + file);
  r->rec = r->dir / "rec";
  r->video = r->dir / file;
  r->result =
      RunIntro(r->dir, {"--headless", "--esc-at", kEscAt, "--record", "rec", "--video", file});
  r->frames = ReadIndex(r->rec);
  runs.push_back(std::move(r));
  return *runs.back();
}

TEST(MovieFile, LosslessKindGivesBackTheRecordersFramesAndMusicExactly) {
  const KindRun& run = RunOfKind("show.avi");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  const size_t recorded = run.frames.size();
  ASSERT_GT(recorded, 300u);

  MovieFacts facts;
  std::vector<int16_t> sound;
  std::string error;
  size_t pictures = 0, mismatched = 0;
  std::vector<uint32_t> last;
  ASSERT_TRUE(ReadMovie(
      run.video.string(), &facts,
      [&](int64_t index, const std::vector<uint32_t>& rgb) {
        const size_t n = static_cast<size_t>(index);
        if (n < recorded) {
          last = RecorderPicture(run.rec, n, 640, 400);
          if (rgb != last && mismatched++ < 3) ADD_FAILURE() << "frame " << n << " differs";
        } else if (rgb != last && mismatched++ < 3) {
          ADD_FAILURE() << "held frame " << n << " is not the end picture";
        }
        ++pictures;
      },
      &sound, &error))
      << error;
  EXPECT_EQ(mismatched, 0u);

  const int64_t frames = static_cast<int64_t>(recorded) + kHoldFrames;
  EXPECT_EQ(pictures, static_cast<size_t>(frames));
  EXPECT_EQ(facts.frames_in_index, frames);
  EXPECT_EQ(facts.format, "avi");
  EXPECT_EQ(facts.video_codec, "ffv1");
  EXPECT_EQ(facts.audio_codec, "pcm_s16le");
  EXPECT_EQ(facts.sample_rate, kChipRateHz);
  EXPECT_EQ(facts.rate_num, kRateNum);
  EXPECT_EQ(facts.rate_den, kRateDen);
  EXPECT_EQ(facts.avg_rate_num, kRateNum);
  EXPECT_EQ(facts.avg_rate_den, kRateDen);
  EXPECT_EQ(facts.width * facts.sar_num * 3, facts.height * facts.sar_den * 4) << "4:3";
  EXPECT_NEAR(facts.video_seconds, static_cast<double>(frames) * kRateDen / kRateNum, 1e-6);

  // The sound is music.wav from the first frame's time on, exactly, until
  // the music stops; silence from there to the end of the last frame.
  const int64_t expected_samples = frames * kRateDen * kChipRateHz / kRateNum;
  EXPECT_EQ(static_cast<int64_t>(sound.size()), expected_samples);
  const std::vector<int16_t> wav = ReadWav(run.rec / "music.wav");
  auto first_sound = [](const std::vector<int16_t>& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    return i;
  };
  ASSERT_LT(first_sound(sound), sound.size());
  const int64_t start = static_cast<int64_t>(first_sound(wav) - first_sound(sound));
  EXPECT_NEAR(static_cast<double>(start), run.frames[0].ms * kChipRateHz / 1000, 1.0)
      << "sample 0 is the first frame's time";
  size_t same = 0;
  while (same < sound.size() &&
         start + static_cast<int64_t>(same) < static_cast<int64_t>(wav.size()) &&
         sound[same] == wav[static_cast<size_t>(start) + same])
    ++same;
  const int64_t samples_per_frame = kChipRateHz * kRateDen / kRateNum;
  EXPECT_LT(static_cast<int64_t>(wav.size()) - (start + static_cast<int64_t>(same)),
            samples_per_frame)
      << "the sound follows music.wav to within a frame of its end";
  for (size_t i = same; i < sound.size(); ++i)
    if (sound[i] != 0) {
      ADD_FAILURE() << "sound after the music's stop at sample " << i;
      break;
    }
}

// How many samples of `sound` (at sound_rate_hz, sample 0 at the first
// frame) lag behind the chip's `wav`, whose sample n sounds n / kChipRateHz
// after the program's start and first_frame_seconds before the first frame:
// the peak of their cross-correlation over `seconds` from `from_seconds`
// on, found to a fraction of a sample. Positive: the sound comes late.
double SoundLagSamples(const std::vector<int16_t>& sound, int sound_rate_hz,
                       const std::vector<int16_t>& wav, double first_frame_seconds,
                       double from_seconds, double seconds) {
  const double step = static_cast<double>(kChipRateHz) / sound_rate_hz;
  // The chip's sound at a time between its samples, by a straight line.
  auto chip_at = [&](double index) {
    const auto i = static_cast<size_t>(index);
    if (index < 0 || i + 1 >= wav.size()) return 0.0;
    const double t = index - static_cast<double>(i);
    return (1 - t) * wav[i] + t * wav[i + 1];
  };
  const auto first = static_cast<size_t>(from_seconds * sound_rate_hz);
  const size_t count = static_cast<size_t>(seconds * sound_rate_hz);
  constexpr int kMaxLag = 200;
  std::vector<double> score(2 * kMaxLag + 1);
  for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
    double sum = 0;
    for (size_t k = first; k < first + count && k < sound.size(); ++k)
      sum += sound[k] *
             chip_at((first_frame_seconds * sound_rate_hz + static_cast<double>(k) - lag) * step);
    score[static_cast<size_t>(lag + kMaxLag)] = sum;
  }
  const size_t best =
      static_cast<size_t>(std::max_element(score.begin() + 1, score.end() - 1) - score.begin());
  const double before = score[best - 1], at = score[best], after = score[best + 1];
  const double offset = 0.5 * (before - after) / (before - 2 * at + after);
  return static_cast<double>(best) - kMaxLag + offset;
}

TEST(MovieFile, H264KindKeepsCountRateAndSoundLengthAndStaysCloseToThePicture) {
  const KindRun& run = RunOfKind("show.mp4");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  const size_t recorded = run.frames.size();
  size_t lens_frame = 0;
  while (lens_frame + 1 < recorded && run.frames[lens_frame + 1].ms <= kLensFrameMs) ++lens_frame;

  MovieFacts facts;
  std::vector<int16_t> sound;
  std::string error;
  size_t pictures = 0;
  double lens_psnr = 0;
  ASSERT_TRUE(ReadMovie(
      run.video.string(), &facts,
      [&](int64_t index, const std::vector<uint32_t>& rgb) {
        if (static_cast<size_t>(index) == lens_frame)
          lens_psnr = Psnr(rgb, RecorderPicture(run.rec, lens_frame, 1600, 1200));
        ++pictures;
      },
      &sound, &error))
      << error;

  const int64_t frames = static_cast<int64_t>(recorded) + kHoldFrames;
  const double period = static_cast<double>(kRateDen) / kRateNum;
  EXPECT_EQ(pictures, static_cast<size_t>(frames));
  EXPECT_EQ(facts.frames_in_index, frames);
  EXPECT_EQ(facts.video_codec, "h264");
  EXPECT_EQ(facts.profile, "High");
  EXPECT_EQ(facts.audio_codec, "aac");
  EXPECT_EQ(facts.sample_rate, 48'000);
  EXPECT_EQ(facts.width, 1600);
  EXPECT_EQ(facts.height, 1200);
  EXPECT_EQ(facts.sar_num, facts.sar_den) << "square pixels";
  EXPECT_EQ(facts.rate_num, kRateNum);
  EXPECT_EQ(facts.rate_den, kRateDen);
  EXPECT_NEAR(facts.video_seconds, static_cast<double>(frames) * period, 1e-6);
  EXPECT_NEAR(facts.audio_seconds, facts.video_seconds, period);
  // A decoder hands out whole AAC frames: the last one comes padded.
  EXPECT_NEAR(static_cast<double>(sound.size()) / 48'000, facts.video_seconds,
              period + 1'024.0 / 48'000);
  EXPECT_GE(lens_psnr, 40.0) << "frame " << lens_frame;
  // Picture and sound in step, to a small part of a sample: nothing of the
  // resampler's own delay left.
  const double lag = SoundLagSamples(sound, 48'000, ReadWav(run.rec / "music.wav"),
                                     run.frames[0].ms / 1000, 1.0, 2.0);
  EXPECT_LT(std::abs(lag), 0.1) << "the sound lags the picture by " << lag << " samples";
  EXPECT_EQ(FirstBoxOf(test_support::FileText(run.video), "moov", "mdat"), "moov")
      << "the index at the front";
}

// The end screen's last slide step is drawn after the last retrace of the
// program: a machine-pace recording and its video end on it all the same,
// as the frame of the retrace that follows, and as a frame-pace recording
// (one frame for each drawing step) does.
TEST(MovieFile, RecordingAndVideoEndOnTheFinalEndScreen) {
  const KindRun& run = RunOfKind("show.avi");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const fs::path paced = Scratch() / "frame_pace";
  const Result r = RunIntro(
      paced, {"--headless", "--pace", "frame", "--esc-after-frames", "1", "--record", "rec"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<RecordedFrame> drawn = ReadIndex(paced / "rec");
  ASSERT_GT(run.frames.size(), 2u);
  ASSERT_FALSE(drawn.empty());
  char name[16];
  std::snprintf(name, sizeof name, "%06zu.vram", drawn.size() - 1);
  const std::string final_screen = test_support::FileText(paced / "rec" / name);
  ASSERT_EQ(final_screen.size(), 4'000u);
  std::snprintf(name, sizeof name, "%06zu.vram", run.frames.size() - 1);
  EXPECT_TRUE(test_support::FileText(run.rec / name) == final_screen)
      << "the recording's last frame";
  const double period_ms = 1'000.0 * kRateDen / kRateNum;
  EXPECT_NEAR(run.frames.back().ms - run.frames[run.frames.size() - 2].ms, period_ms, 0.002)
      << "at the next retrace";

  const std::vector<uint32_t> final_picture =
      RecorderPicture(paced / "rec", drawn.size() - 1, 640, 400);
  std::vector<uint32_t> last;
  MovieFacts facts;
  std::vector<int16_t> sound;
  std::string error;
  ASSERT_TRUE(ReadMovie(
      run.video.string(), &facts, [&](int64_t, const std::vector<uint32_t>& rgb) { last = rgb; },
      &sound, &error))
      << error;
  EXPECT_TRUE(last == final_picture) << "the video's held end picture";
}

TEST(MovieFile, BadVideoOptionsAreRefusedBeforeAnythingRuns) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--video", "show.mkv"},
      {"--headless", "--video", ".avi"},
      {"--headless", "--video-scale", "2x2"},
      {"--headless", "--video", "show.mp4", "--video-scale", "2x2"},
      {"--headless", "--video", "show.avi", "--video-size", "640x480"},
      {"--headless", "--video", "show.avi", "--video-scale", "0x2"},
      {"--headless", "--video", "show.avi", "--video-scale", "2x9"},
      {"--headless", "--video", "show.avi", "--video-scale", "2x2x2"},
      {"--headless", "--video", "show.mp4", "--video-size", "641x480"},
      {"--headless", "--video", "show.mp4", "--video-size", "8x8"},
      {"--headless", "--video", "show.mp4", "--video-size", "-640x480"},
      {"--video", "show.avi"},
      {"--headless", "--pace", "frame", "--video", "show.avi"},
      {"--help", "--video", "show.mkv"},
  };
  int n = 0;
  for (const auto& args : cases) {
    const fs::path dir = Scratch() / ("bad_" + std::to_string(n++));
    const Result r = RunIntro(dir, args);
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_EQ(r.exit_code, 64) << joined;  // EX_USAGE
    EXPECT_EQ(r.err.rfind("vitreous: --video", 0), 0u) << joined << ": " << r.err;
    EXPECT_TRUE(Names(dir).empty()) << joined;
  }
}

// Each failure: exit code 1, one line naming the file and the cause, and
// nothing left under the name asked for nor under a temporary one.
TEST(MovieFile, FilesThatCannotBeWrittenEndTheRunWithOneLineAndLeaveNothing) {
  struct Case {
    const char* what;
    std::string path;
    rlim_t file_size_limit;
    const char* cause;
    bool without_encoder = false;  // a copy of the program without the module beside it
  };
  const std::vector<Case> cases = {
      {"missing directory", "gone/show.avi", 0, "No such file or directory"},
      {"directory is a file", "plain/show.mp4", 0, "Not a directory"},
      {"disk full (lossless)", "show.avi", 1 << 20, "File too large"},
      {"disk full (H.264)", "show.mp4", 256 << 10, "File too large"},
      {"no encoder module", "show.avi", 0, "the video encoder cannot be loaded", true},
  };
  const fs::path lone = Scratch() / "lone" / "intro";
  fs::create_directories(lone.parent_path());
  fs::copy_file(INTRO_BINARY, lone, fs::copy_options::overwrite_existing);
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = Scratch() / ("fail_" + std::to_string(n++));
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "a file";
    const Result r = RunIntro(dir, {"--headless", "--esc-at", "1", "--video", c.path},
                              c.file_size_limit, c.without_encoder ? lone.string() : INTRO_BINARY);
    EXPECT_EQ(r.exit_code, 1) << c.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.path), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.what << ": " << r.err;
    // (The program's scratch files stay, as after any failed output.)
    for (const std::string& name : Names(dir))
      EXPECT_EQ(name.find("show"), std::string::npos) << c.what << ": " << name << " left behind";
  }
}

TEST(MovieFile, AnExistingFileIsNeverReplaced) {
  const fs::path dir = Scratch() / "existing";
  fs::create_directories(dir);
  std::ofstream(dir / "show.avi") << "mine";
  const Result r = RunIntro(dir, {"--headless", "--esc-at", "1", "--video", "show.avi"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("show.avi exists"), std::string::npos) << r.err;
  EXPECT_EQ(test_support::FileText(dir / "show.avi"), "mine");
  EXPECT_EQ(Names(dir).size(), 1u);
}

// A name as long as the directory allows is written like any other,
// though its temporary name would be longer still.
TEST(MovieFile, TheLongestNamesAreAccepted) {
  for (const std::string& name : {std::string(245, 'a') + ".avi", std::string(251, 'b') + ".avi"}) {
    const fs::path dir = Scratch() / ("long_" + std::to_string(name.size()));
    const Result r = RunIntro(dir, {"--headless", "--esc-at", "1", "--video", name});
    EXPECT_EQ(r.exit_code, 0) << name.size() << ": " << r.err;
    EXPECT_EQ(Names(dir), std::vector<std::string>{name}) << name.size();
  }
}

// The temporary files that killed runs left in the video's directory go
// when a later run writes a video there; nothing else does.
TEST(MovieFile, TemporaryFilesOfDeadRunsAreRemovedByTheNextVideo) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead), alive = std::to_string(::getpid());
  const std::string avi_head = std::string("RIFF\0\0\0\0AVI LIST", 16);
  const std::string mp4_head = std::string(
      "\0\0\0\x20"
      "ftypisom",
      12);
  struct Fixture {
    std::string name, bytes;
    bool old, removed;
  };
  const std::vector<Fixture> fixtures = {
      {".old.avi." + gone + ".part", avi_head, true, true},
      {".old.mp4." + gone + ".part", mp4_head, true, true},
      {".empty.AVI." + gone + ".part", "", true, true},
      {".alive.avi." + alive + ".part", avi_head, true, false},
      {".fresh.avi." + gone + ".part", avi_head, false, false},
      {".other.avi." + gone + ".part", "not a video", true, false},
      {".wrong.mp4." + gone + ".part", avi_head, true, false},
      {".notes.txt." + gone + ".part", avi_head, true, false},
      {"old.avi." + gone + ".part", avi_head, true, false},
  };
  const fs::path dir = Scratch() / "stale";
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const timespec two_minutes_ago[2] = {{std::time(nullptr) - 120, 0},
                                       {std::time(nullptr) - 120, 0}};
  for (const Fixture& f : fixtures) {
    std::ofstream(out / f.name, std::ios::binary) << f.bytes;
    if (f.old) ::utimensat(AT_FDCWD, (out / f.name).c_str(), two_minutes_ago, 0);
  }
  // A link is never followed, nor taken away.
  const std::string link = ".link.avi." + gone + ".part";
  fs::create_symlink(".old.avi." + gone + ".part", out / link);
  ::utimensat(AT_FDCWD, (out / link).c_str(), two_minutes_ago, AT_SYMLINK_NOFOLLOW);

  const Result r = RunIntro(dir, {"--headless", "--esc-at", "1", "--video", "out/show.avi"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("vitreous: removed 3 files left unfinished", 0), 0u) << r.err;
  for (const Fixture& f : fixtures) {
    EXPECT_EQ(fs::exists(fs::symlink_status(out / f.name)), !f.removed) << f.name;
    EXPECT_EQ(r.err.find("out/" + f.name) != std::string::npos, f.removed) << f.name;
  }
  EXPECT_TRUE(fs::is_symlink(out / link));
  EXPECT_TRUE(fs::exists(out / "show.avi"));
}

}  // namespace

// A break (SIGTERM, as Ctrl+C in the window) in the middle of the lens
// scene completes the video with what was shown up to it, as it completes
// the other outputs: pictures and sound of the same length, then the hold.
TEST(MovieFile, ABreakCompletesTheVideoWithWhatWasShown) {
  const fs::path dir = Scratch() / "break";
  const pid_t child = StartIntro(dir, {"--headless", "--esc-at", "100000", "--video", "show.avi"});
  // Wait until a few seconds of show are in the unfinished file.
  bool started = false;
  for (int i = 0; i < 2'000 && !started; ++i) {
    ::usleep(10'000);
    for (const std::string& name : Names(dir))
      if (name.ends_with(".part") && fs::file_size(dir / name) > (4u << 20)) started = true;
  }
  ASSERT_TRUE(started) << "no video being written";
  ::kill(child, SIGTERM);
  const Result r = WaitForIntro(child, dir);
  EXPECT_EQ(r.exit_code, 255) << r.err;
  for (const std::string& name : Names(dir)) EXPECT_FALSE(name.ends_with(".part")) << name;
  MovieFacts facts;
  std::vector<int16_t> sound;
  std::string error;
  int64_t pictures = 0;
  ASSERT_TRUE(ReadMovie((dir / "show.avi").string(), &facts,
                        [&](int64_t, const std::vector<uint32_t>&) { ++pictures; }, &sound, &error))
      << error;
  EXPECT_GT(pictures, kHoldFrames + 70);
  EXPECT_NEAR(static_cast<double>(sound.size()) / kChipRateHz,
              static_cast<double>(pictures) * kRateDen / kRateNum,
              static_cast<double>(kRateDen) / kRateNum);
}
