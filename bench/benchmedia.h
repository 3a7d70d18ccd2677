#pragma once

#include "benchcase.h"

// Converting attachments for the pages, as the writers do (every file of a page side by side):
// phone-sized HEIC photos (pictures a second), voice messages in CAF and HEVC films (MB a
// second of the originals). The inputs are made once with heif-enc and ffmpeg.
namespace benchmedia {

QList<BenchCase> cases();

} // namespace benchmedia
