// SPDX-License-Identifier: GPL-2.0-or-later
// WatchLens: a change in the count of samples is the program looking.
#include "host/live/keys/lens_watch.h"

namespace host {

LensNews WatchLens(LensWatch& watch, int64_t samples) {
  LensNews news;
  news.keys_read = samples != watch.samples;
  watch.samples = samples;
  watch.retraces_unread = news.keys_read ? 0 : watch.retraces_unread + 1;
  news.begins = news.keys_read && !watch.begun;
  if (news.begins) watch.begun = true;
  news.in_scene = watch.begun && watch.retraces_unread < kLensQuietRetraces;
  return news;
}

}  // namespace host
