#pragma once

// Run in a started child (QProcess::setChildProcessModifier): the kernel ends it with SIGTERM when the
// test process ends, even when the test crashes and its clean-up never runs.
void endWithParent();
