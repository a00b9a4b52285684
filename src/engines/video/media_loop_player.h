#pragma once

#include "views/background/looping_video_view.h"

#include <memory>

// A looping, silent player of Qt Multimedia.
[[nodiscard]] std::unique_ptr<LoopPlayer> makeMediaLoopPlayer();
