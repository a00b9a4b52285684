/*
 * Sets the calling process's own parent-death signal, so the child must call it.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/prctl.h>

void endWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}
