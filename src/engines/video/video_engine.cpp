// The video engine: the media player behind video backgrounds, opened when a video is first shown.
#include "engines/video/media_loop_player.h"
#include "platform/optional_engines.h"

namespace {

const OptionalEngines::Video kEngine{makeMediaLoopPlayer};

const bool kProvided = [] {
    OptionalEngines::provide(kEngine);
    return true;
}();

}  // namespace
