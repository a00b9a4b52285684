# Installs chrono-node, the speed peer of the sentence parser benchmark, into the build folder. A failure
# (no network, no registry) is only reported: the benchmark then skips its comparison.
execute_process(
  COMMAND ${NPM} install --prefix ${PEER_DIR} --no-audit --no-fund --loglevel=error chrono-node@${PEER_VERSION}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "chrono-node ${PEER_VERSION} could not be installed: the parser benchmark skips its comparison")
endif()
