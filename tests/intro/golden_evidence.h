// SPDX-License-Identifier: GPL-2.0-or-later
// What the golden run leaves behind when a frame differs: the frame as PNG
// beside what the reference renderer draws for it, so a failure shows what
// changed and not only that a hash did.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

inline constexpr size_t kNoFrameDiffers = static_cast<size_t>(-1);

// Lines as in golden_show.tsv: one per frame ("index, time, mode, hash"),
// then the music's. The first frame whose line differs or that only one side
// has; kNoFrameDiffers when the frames agree.
size_t FirstDifferingFrame(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual);

// Writes dir/frame-NNNNNN-actual.png and, when a reference frame is given,
// dir/frame-NNNNNN-reference.png (creating dir). Gives back the files
// written, or nothing when any of them could not be written.
std::vector<std::filesystem::path> WriteFrameEvidence(const std::filesystem::path& dir,
                                                      size_t index, const RecordedFrame& actual,
                                                      const RecordedFrame* reference);
