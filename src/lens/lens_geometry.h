// SPDX-License-Identifier: GPL-2.0-or-later
// The lens's ellipsoid and its sampling, shared by the two ways to the table.
#pragma once

namespace lens {

inline constexpr double kAngleStep = 0.035;
inline constexpr double kRadiusAcross = 30;
inline constexpr double kRadiusUpDown = 24.99;
inline constexpr double kRadiusDepth = 30;
inline constexpr int kCentre = 30;

}  // namespace lens
