// SPDX-License-Identifier: GPL-2.0-or-later
// The --info report.
#include "host/hscplay/info.h"

#include <cstdio>

#include "host/hscplay/play_length.h"
#include "host/hscplay/view.h"
#include "hsc/hsc_check.h"

namespace hscplay {
namespace {

constexpr uint8_t kAdditiveBit = 0x01;

// Formats into a fixed buffer: snprintf cuts anything past 255 characters, so text of unbounded
// length has to be joined on by the caller. Strings go in as c_str(), since the values pass
// through C varargs.
std::string Printf(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

bool RecordIsEmpty(const uint8_t* rec) {
  for (size_t i = 0; i < hsc::kInstrumentBytes; ++i)
    if (rec[i] != 0) return false;
  return true;
}

// One operator's settings from its four bytes and waveform.
std::string OperatorText(uint8_t flags, uint8_t level, uint8_t attack_decay,
                         uint8_t sustain_release, uint8_t waveform) {
  // Each byte packs several fields. A flags byte of 0x21 gives mult 1 and " sus"; a level of 0x4F
  // gives tl 15 and ksl 1; an attack_decay of 0xF2 gives ar 15 and dr 2.
  return Printf("mult %2d tl %2d ksl %d ar %2d dr %2d sl %2d rr %2d wave %d%s%s%s%s", flags & 0x0F,
                level & 0x3F, level >> 6, attack_decay >> 4, attack_decay & 0x0F,
                sustain_release >> 4, sustain_release & 0x0F, waveform & 0x03,
                (flags & 0x80) ? " trem" : "", (flags & 0x40) ? " vib" : "",
                (flags & 0x20) ? " sus" : "", (flags & 0x10) ? " ksr" : "");
}

}  // namespace

// The caller must pass an index whose whole record lies inside the module, because only a bare
// pointer arrives and no size can be checked.
std::vector<std::string> InstrumentLines(const uint8_t* module, int index) {
  const uint8_t* r = module + index * hsc::kInstrumentBytes;
  if (RecordIsEmpty(r)) return {};
  const bool additive = r[hsc::kRecConnection] & kAdditiveBit;
  // Bit 0 of the connection byte picks the word and bits 1 to 3 hold the feedback: 0x07 reads as
  // additive with feedback 3. "FM" is padded to the width of "additive" to keep the columns
  // aligned.
  return {Printf("%3d %s feedback %d fine-tune %d", index, additive ? "additive" : "FM      ",
                 (r[hsc::kRecConnection] >> 1) & 0x07, r[hsc::kRecFineTune] >> 4),
          "    carrier   " + OperatorText(r[hsc::kRecCarrierFlags], r[hsc::kRecCarrierLevel],
                                          r[hsc::kRecCarrierAttackDecay],
                                          r[hsc::kRecCarrierSustainRelease],
                                          r[hsc::kRecCarrierWaveform]),
          "    modulator " + OperatorText(r[hsc::kRecModulatorFlags], r[hsc::kRecModulatorLevel],
                                          r[hsc::kRecModulatorAttackDecay],
                                          r[hsc::kRecModulatorSustainRelease],
                                          r[hsc::kRecModulatorWaveform])};
}

std::string InfoText(const std::string& path, const Module& module,
                     const hsc::HscSongLength& length) {
  const uint8_t* m = module.bytes.data();
  const size_t size = module.bytes.size();
  std::string out;
  // The name by itself: a long one would not fit Printf's line.
  out += ShownName(path) +
         Printf(": HSC-Tracker module%s, %zu bytes, %s\n", module.packed ? " (packed)" : "", size,
                Counted(hsc::HscPatternCount(size), "pattern", "patterns").c_str());
  // Converted to double before the division, which keeps the fraction of a second.
  const double seconds = static_cast<double>(TicksToPs(length.end_tick)) / pc::kPsPerSecond;
  if (length.capped)
    out += Printf("  length: over %d minutes without a return (played for %s)\n", kSearchCapMinutes,
                  FormatTime(seconds).c_str());
  else
    out += Printf("  length: %s (%lld timer ticks), then it returns to order entry %d\n",
                  FormatTime(seconds).c_str(), static_cast<long long>(length.end_tick),
                  length.return_entry);
  // One flag for each value a pattern byte can take, so the byte can index it directly.
  bool used[256] = {};
  int patterns_used = 0;
  for (int i = 0; i < length.entries_played; ++i) {
    const size_t at = hsc::kOrderListOffset + length.starts[i].entry;
    // An entry beyond the file's end counts as the end mark instead of being read from outside the
    // buffer.
    const uint8_t pattern = at < size ? m[at] : hsc::kOrderEnd;
    // Orders 0, 1, 0, 2 in a file of three patterns make 4 entries but 3 different patterns;
    // numbers the file has no pattern for are not counted.
    if (pattern < hsc::HscPatternCount(size) && !used[pattern]) {
      used[pattern] = true;
      ++patterns_used;
    }
  }
  out += "  orders: " + Counted(length.entries_played, "entry", "entries") + " played, " +
         Counted(patterns_used, "different pattern", "different patterns") + "\n";
  out += "  instruments:\n";
  for (int i = 0; i < hsc::kInstrumentCount; ++i)
    for (const std::string& line : InstrumentLines(m, i)) out += "    " + line + "\n";
  int warnings = 0;
  // k is both the index into kinds and the enum value that selects the text.
  for (int k = 0; k < hsc::kHscWarningKinds; ++k) {
    const hsc::HscWarning& w = length.warnings.kinds[k];
    if (w.count == 0) continue;
    // The heading is printed before the first warning only, and the count left behind decides
    // whether "none" is printed below.
    if (warnings++ == 0) out += "  warnings:\n";
    // A negative entry marks a warning without a place in the song.
    std::string where = w.entry < 0 ? "" : Printf("entry %d row %d: ", w.entry, w.row);
    // The inner Printf's temporary lasts until the whole statement ends, so its c_str() holds
    // during the outer call. Value 0x1F met three times prints "(value 1Fh, 3 times)".
    out += Printf("    %s%s (value %02Xh%s)\n", where.c_str(),
                  hsc::HscWarningText(static_cast<hsc::HscWarningKind>(k)), w.value,
                  w.count > 1 ? Printf(", %d times", w.count).c_str() : "");
  }
  if (warnings == 0) out += "  warnings: none\n";
  return out;
}

}  // namespace hscplay
