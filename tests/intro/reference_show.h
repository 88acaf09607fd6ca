// SPDX-License-Identifier: GPL-2.0-or-later
// The show as its design states it, rendered the slow, obvious way from the
// same resources: every frame that frame pace must record, in order.
#pragma once

#include <functional>

#include "run_fixture.h"

// Calls `frame` for each expected frame (mode, memory, DAC), given the number
// of lens frames shown.
void RenderReferenceShow(int lens_frames, const std::function<void(const RecordedFrame&)>& frame);
