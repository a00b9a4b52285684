#pragma once

// How long a test waits for something that must happen: a failure waits this long, a success returns as
// soon as it holds. Far above any real wait, so that a loaded machine (sanitizers, parallel shards, a build
// beside them) never turns a slow success into a failure.
inline constexpr int kTestPatienceMs = 60000;
